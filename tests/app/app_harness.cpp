/*
 * An Installation lays out a private copy of the binary with its data folder, and an AppRun starts
 * that copy with the simulated Kinect described in environment variables. The process starts
 * inside the AppRun constructor, so settings files it should find at launch, and a launcher from
 * launch_through, have to be in place before. From then on a test sends input through the window,
 * which is looked up once and kept, and polls captures, output lines and the device trace for the
 * effect. Presence messages are checked on the receiving side, by UdpReceiver and a byte-exact
 * encoder and decoder pair.
 */
#include "app_harness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/file_text.h"

namespace app_harness {
namespace {

using Clock = std::chrono::steady_clock;
using test_support::read_file;
using test_support::write_file;

// A final newline adds no empty line, while empty lines in between are kept: "a\n\nb\n" gives "a",
// "" and "b". A last line still without its newline is returned too.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// A settings file as a save writes it: the members sorted, four blanks a level, no final newline.
std::string settings_document(const std::string& panel, const std::vector<std::pair<std::string, std::string>>& members) {
    nlohmann::json inner = nlohmann::json::object();
    // A key given twice keeps its last value, since each assignment replaces the earlier one.
    for (const auto& [key, value] : members) inner[key] = value;
    nlohmann::json document = nlohmann::json::object();
    document[panel] = inner;
    return document.dump(4);
}

void put_big_endian(std::string& bytes, std::int32_t value) {
    // Shifting the unsigned form keeps negative counts well defined. 258 goes out as the bytes 00
    // 00 01 02, highest first.
    const auto bits = std::uint32_t(value);
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(char((bits >> shift) & 0xff));
}

}  // namespace

Installation::Installation() {
    const auto target = binary();
    // copy_file does not make missing folders, so bin/app has to exist first. A failure in any of
    // these steps throws.
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(KZ_APP_BINARY, target);
    std::filesystem::create_directory(data_folder());
}

std::filesystem::path Installation::binary() const { return root() / "bin" / "app" / "kinect_zones"; }

void Installation::write_data_file(const std::string& relative_path, const std::string& text) const {
    write_file(data_folder() / relative_path, text);
}

std::string Installation::read_data_file(const std::string& relative_path) const {
    return read_file(data_folder() / relative_path);
}

bool Installation::data_file_exists(const std::string& relative_path) const {
    return std::filesystem::exists(data_folder() / relative_path);
}

std::vector<std::string> Installation::tree() const {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root()))
        entries.push_back(std::filesystem::relative(entry.path(), root()).string());
    // Directory iteration has no specified order; sorting lets two listings be compared directly.
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::string application_settings(const std::vector<std::pair<std::string, std::string>>& members) {
    return settings_document("velmora", members);
}

std::string zone_settings(const std::string& zone_name, const std::vector<std::pair<std::string, std::string>>& members) {
    return settings_document(zone_name, members);
}

UdpReceiver::UdpReceiver(int port) {
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) throw std::runtime_error("cannot make a UDP socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(port));
    // getsockname writes the bound address back into address, so for port 0 the number read at the
    // end is the one the system picked.
    socklen_t length = sizeof address;
    // On failure the socket is closed by hand before the throw, because the destructor does not
    // run for an object whose constructor threw.
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(socket_);
        throw std::runtime_error("cannot bind a UDP socket on 127.0.0.1:" + std::to_string(port));
    }
    port_ = ntohs(address.sin_port);
}

UdpReceiver::~UdpReceiver() {
    if (socket_ >= 0) ::close(socket_);
}

std::optional<std::string> UdpReceiver::receive(std::chrono::milliseconds timeout) {
    pollfd waiting{socket_, POLLIN, 0};
    // A timeout (0) and a poll error (-1) both come back as nothing. With a timeout of 0 the call
    // returns at once, which is what drain relies on.
    if (::poll(&waiting, 1, int(timeout.count())) <= 0) return std::nullopt;
    // Larger than any UDP payload over IPv4, so recv cannot cut a datagram short.
    std::string bytes(65536, '\0');
    const ssize_t size = ::recv(socket_, bytes.data(), bytes.size(), 0);
    if (size < 0) return std::nullopt;
    // An empty datagram is valid and gives an empty string, distinct from the nothing of a
    // timeout.
    bytes.resize(std::size_t(size));
    return bytes;
}

std::vector<std::string> UdpReceiver::receive_until_quiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
    std::vector<std::string> datagrams;
    const auto deadline = Clock::now() + limit;
    // The limit is checked only between receives, so a steady stream ends the loop at the first
    // check after the deadline, and the call may last up to one quiet period longer than limit.
    while (Clock::now() < deadline) {
        auto datagram = receive(quiet);
        if (!datagram) break;
        datagrams.push_back(std::move(*datagram));
    }
    return datagrams;
}

void UdpReceiver::drain() {
    while (receive(0ms)) {
    }
}

// The temporary receiver lives until the end of this expression, so the port is read first and its
// socket closed afterwards.
int UdpReceiver::unused_port() { return UdpReceiver().port(); }

std::vector<std::string> missing_zone_file_lines() {
    std::vector<std::string> lines;
    // Zones count from 1, so the lines run from 0_1.json to 0_16.json.
    for (int zone = 1; zone <= 16; ++zone)
        lines.push_back("[ error ] ofLoadJson: Error loading json from data/change_me/0_" + std::to_string(zone) +
                        ".json: file doesn't exist");
    return lines;
}

std::string presence_datagram(const std::vector<std::int32_t>& counts) {
    // The address has 15 characters; with its terminating zero it fills 16 bytes, a multiple of
    // four as OSC requires, so it needs no further padding.
    std::string bytes = "/zones/presence";
    bytes.push_back('\0');
    std::string tags = "," + std::string(counts.size(), 'i');
    // Adds one to four zeros, never none, since the tag string needs a terminator. Five counts
    // make 6 characters and get 2 zeros; three counts make 4 and get 4, so both take 8 bytes.
    tags.append(4 - tags.size() % 4, '\0');
    bytes += tags;
    for (const std::int32_t count : counts) put_big_endian(bytes, count);
    return bytes;
}

std::optional<std::vector<std::int32_t>> presence_counts(const std::string& datagram) {
    const std::string address("/zones/presence\0", 16);
    // 20 bytes is the shortest message: 16 of address and 4 of tags for no counts. Testing the
    // size first also keeps the read of byte 16 in range.
    if (datagram.size() < 20 || datagram.compare(0, 16, address) != 0 || datagram[16] != ',') return std::nullopt;
    std::size_t arguments = 0;
    while (17 + arguments < datagram.size() && datagram[17 + arguments] == 'i') ++arguments;
    // Zeros stand in for the counts at first: a message with this many arguments has one possible
    // length, and comparing it keeps the reads below within the datagram.
    std::vector<std::int32_t> counts;
    for (std::size_t i = 0; i < arguments; ++i) counts.push_back(0);
    if (presence_datagram(counts).size() != datagram.size()) return std::nullopt;
    // The arguments are the last bytes of the message. With 16 counts it is 16 + 20 + 64 = 100
    // bytes long, so they start at 36.
    const std::size_t first = datagram.size() - 4 * arguments;
    for (std::size_t i = 0; i < arguments; ++i) {
        std::uint32_t bits = 0;
        // The cast to an unsigned byte stops a char of 0x80 or more from being sign-extended over
        // the bits already gathered.
        for (std::size_t b = 0; b < 4; ++b) bits = (bits << 8) | std::uint8_t(datagram[first + 4 * i + b]);
        counts[i] = std::int32_t(bits);
    }
    // Encoding the counts again and comparing catches what the length cannot, such as padding
    // bytes that are not zero.
    if (presence_datagram(counts) != datagram) return std::nullopt;
    return counts;
}

std::vector<std::uint8_t> depth_frame(std::uint16_t background_mm, const std::vector<DepthBox>& boxes) {
    std::vector<std::uint16_t> millimetres(640 * 480, background_mm);
    // Boxes are painted in order, so a later one covers an earlier one where they overlap. Parts
    // outside the frame are clipped: x = -10 with width 30 fills columns 0 to 19.
    for (const DepthBox& box : boxes)
        for (int y = std::max(box.y, 0); y < std::min(box.y + box.height, 480); ++y)
            for (int x = std::max(box.x, 0); x < std::min(box.x + box.width, 640); ++x)
                millimetres[std::size_t(y) * 640 + std::size_t(x)] = box.millimetres;
    return depthFrameBytes(millimetres);
}

Scene repeated_scene(const std::vector<std::uint8_t>& frame, int frames) {
    Scene scene;
    for (int i = 0; i < frames; ++i) scene.frames.push_back(frame);
    return scene;
}

AppRun::AppRun(const Installation& installation, const PrivateXServer& x_server, const SimulatedKinect& kinect)
    : display_(x_server.display()) {
    trace_path_ = output_folder_.path() / "kinect-trace.txt";
    // KZ_SIMKINECT_DIR must be a string literal, as it is joined to the text before it at compile
    // time. LD_LIBRARY_PATH has the dynamic loader search that folder ahead of the system's
    // default ones.
    std::vector<std::string> environment{"LD_LIBRARY_PATH=" KZ_SIMKINECT_DIR, "KZ_SIM_DEVICES=" + kinect.devices,
                                         "KZ_SIM_FPS=" + std::to_string(kinect.frames_per_second),
                                         "KZ_SIM_TRACE=" + trace_path_.string()};
    if (kinect.depth_scene) {
        const auto scene_path = output_folder_.path() / "depth.kzs";
        // The scene file has to be complete before the process starts, since the child is only
        // told its path. Without a scene the variable is not set at all.
        const std::string problem = writeScene(scene_path.string(), *kinect.depth_scene);
        if (!problem.empty()) throw std::runtime_error("cannot write the depth scene: " + problem);
        environment.push_back("KZ_SIM_DEPTH_SCENE=" + scene_path.string());
    }
    // process_ is declared after output_folder_, so it is destroyed first, and the child goes
    // before the folder with its trace and scene.
    process_.emplace(std::vector<std::string>{installation.binary().string()}, output_folder_.path(),
                     x_server.display(), environment, installation.root());
}

std::optional<XWindow> AppRun::window(std::chrono::milliseconds timeout) {
    // Only a window that was found is kept; after a timeout the next call searches again.
    if (!window_) window_ = window_harness::find_window(display_, process_->pid(), "kinect zones velmora", timeout);
    return window_;
}

std::vector<std::string> AppRun::output_lines() const { return lines_of(process_->standard_output()); }
std::vector<std::string> AppRun::error_lines() const { return lines_of(process_->standard_error()); }

bool AppRun::wait_for_output_line(const std::string& line, std::chrono::milliseconds timeout) {
    return wait_for_output_line_count(line, 1, timeout);
}

bool AppRun::wait_for_error_line(const std::string& line, std::chrono::milliseconds timeout) {
    return wait_for_error_line_count(line, 1, timeout);
}

bool AppRun::wait_for_error_line_count(const std::string& line, std::size_t count, std::chrono::milliseconds timeout) {
    // At least count, not exactly: several lines may arrive between two polls, and an exact count
    // could be stepped over.
    return wait_until([&] { return window_harness::count_of(error_lines(), line) >= count; }, timeout);
}

bool AppRun::wait_for_output_line_count(const std::string& line, std::size_t count,
                                        std::chrono::milliseconds timeout) {
    return wait_until([&] { return window_harness::count_of(output_lines(), line) >= count; }, timeout);
}

std::optional<SavedFrame> AppRun::capture() {
    const auto shown = window();
    if (!shown) return std::nullopt;
    const auto path = output_folder_.path() / "capture.ppm";
    if (!window_harness::capture_window(*shown, path)) return std::nullopt;
    SavedFrame frame(path);
    // A frame of zero width is treated as a failed capture, so callers get nothing instead of an
    // image without pixels.
    if (frame.width() == 0) return std::nullopt;
    return frame;
}

bool AppRun::wait_for_pixel(int x, int y, FramePixel colour, std::chrono::milliseconds timeout) {
    return wait_until(
        [&] {
            // A failed capture counts as a mismatch and is tried again until the timeout.
            const auto frame = capture();
            return frame && frame->at(x, y) == colour;
        },
        timeout);
}

bool AppRun::click(int x, int y, unsigned int button) {
    const auto shown = window();
    return shown && window_harness::send_click(*shown, x, y, button);
}

bool AppRun::keys(const std::vector<std::string>& keys) {
    const auto shown = window();
    return shown && window_harness::send_keys(*shown, keys);
}

bool AppRun::drag(int from_x, int from_y, int to_x, int to_y, int steps) {
    const auto shown = window();
    if (!shown || !window_harness::send_button(*shown, from_x, from_y, 1, true)) return false;
    for (int step = 1; step <= steps; ++step) {
        // Multiplying before dividing keeps the integer steps even and lands the last one exactly
        // on the target: from 10 to 50 in 4 steps gives 20, 30, 40, 50.
        const int x = from_x + (to_x - from_x) * step / steps, y = from_y + (to_y - from_y) * step / steps;
        if (!window_harness::send_pointer_motion(*shown, x, y)) return false;
        // Spreads the motion over several drawn frames, so the application can see the positions
        // in between and not just the last.
        std::this_thread::sleep_for(30ms);
    }
    return window_harness::send_button(*shown, to_x, to_y, 1, false);
}

std::vector<std::string> AppRun::kinect_trace() const { return lines_of(read_file(trace_path_)); }

namespace {

// More than any text the tests put into a field.
constexpr int kErasedCharacters = 40;

// Letters and digits are their own X key names, while punctuation needs the spelled-out name.
std::optional<std::string> key_name_of(char character) {
    if (std::isalnum(static_cast<unsigned char>(character))) return std::string(1, character);
    switch (character) {
        case ' ': return "space";
        case '.': return "period";
        case '_': return "underscore";
        case '-': return "minus";
        case '/': return "slash";
        default: return std::nullopt;
    }
}

}  // namespace

bool commit_field_text(AppRun& run, int x, int y, const std::string& text) {
    std::vector<std::string> keys(kErasedCharacters, "BackSpace");
    for (const char character : text) {
        const auto name = key_name_of(character);
        // The whole key list is built before any input is sent, so an unsupported character leaves
        // the field untouched.
        if (!name) return false;
        keys.push_back(*name);
    }
    keys.push_back("Return");
    return run.click(x, y) && run.keys(keys);
}

void launch_through(const Installation& installation, const std::vector<std::string>& command) {
    const auto launcher = installation.binary();
    auto real = launcher;
    // += appends to the file name, where /= would add a folder level, giving kinect_zones-real
    // beside the launcher.
    real += "-real";
    // The rename has to come before the script is written to the same path, or the script would
    // overwrite the binary. Call this once per installation: a second rename would replace the
    // real binary with the script.
    std::filesystem::rename(launcher, real);
    // Single quotes keep every word as it is; a single quote inside one is closed, escaped, reopened.
    auto quoted = [](const std::string& word) {
        std::string text = "'";
        // For example, it's becomes 'it'\''s'.
        for (const char character : word) text += character == '\'' ? std::string("'\\''") : std::string(1, character);
        return text + "'";
    };
    std::string script = "#!/bin/sh\nexec";
    // exec replaces the shell, so the process id stays the one AppRun started and looks the window
    // up by. "$@" hands on the launcher's own arguments.
    for (const auto& word : command) script += " " + quoted(word);
    script += " " + quoted(real.string()) + " \"$@\"\n";
    write_file(launcher, script);
    // A newly written file is not normally executable; this sets mode 0755.
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                               std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                               std::filesystem::perms::others_exec);
}

namespace {

// The inodes of the process's sockets, from its descriptors' links "socket:[inode]".
std::vector<std::string> socket_inodes(pid_t pid) {
    std::vector<std::string> inodes;
    std::error_code error;
    const std::filesystem::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
    // With the error code given, a folder that cannot be opened, for instance because the process
    // has ended, yields an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
        // A descriptor may be closed between the listing and this read; such an entry is skipped.
        std::error_code unreadable;
        const std::string target = std::filesystem::read_symlink(entry.path(), unreadable).string();
        // The prefix takes 8 characters and the bracket 1: "socket:[12345]" has 14, so 5 are kept,
        // "12345".
        if (!unreadable && target.starts_with("socket:[") && target.ends_with("]"))
            inodes.push_back(target.substr(8, target.size() - 9));
    }
    return inodes;
}

// An address of /proc/net/tcp and its kin, "0100007F:1F90", as text; the hex digits hold the
// address in 32-bit words as the host stores them.
std::string endpoint_text(const std::string& hex, bool ipv6) {
    const auto colon = hex.find(':');
    if (colon == std::string::npos) return hex;
    const std::string address_hex = hex.substr(0, colon);
    const unsigned long port = std::stoul(hex.substr(colon + 1), nullptr, 16);
    unsigned char bytes[16]{};
    // An IPv4 address is one word of 8 hex digits, an IPv6 address four. The bound of 4 keeps the
    // copy inside bytes.
    for (std::size_t word = 0; word < address_hex.size() / 8 && word < 4; ++word) {
        const auto value = std::uint32_t(std::stoul(address_hex.substr(word * 8, 8), nullptr, 16));
        // Copying the word in host order restores the network order inet_ntop expects. On a
        // little-endian host 0100007F becomes 7F 00 00 01, or 127.0.0.1. The port is an ordinary
        // hex number, so 1F90 is simply 8080.
        std::memcpy(bytes + 4 * word, &value, sizeof value);
    }
    char text[INET6_ADDRSTRLEN]{};
    ::inet_ntop(ipv6 ? AF_INET6 : AF_INET, bytes, text, sizeof text);
    return ipv6 ? "[" + std::string(text) + "]:" + std::to_string(port) : std::string(text) + ":" + std::to_string(port);
}

bool port_is_zero(const std::string& hex) { return hex.ends_with(":0000"); }

}  // namespace

std::vector<std::string> listening_sockets(pid_t pid) {
    const auto inodes = socket_inodes(pid);
    // The tables list the sockets of the whole network namespace, so the inode is what ties a row
    // to this process.
    auto owned = [&](const std::string& inode) { return std::find(inodes.begin(), inodes.end(), inode) != inodes.end(); };
    const std::string net = "/proc/" + std::to_string(pid) + "/net/";
    std::vector<std::string> found;
    for (const std::string table : {"tcp", "tcp6", "udp", "udp6"}) {
        const bool ipv6 = table.ends_with('6'), tcp = table.starts_with("tcp");
        const auto lines = lines_of(read_file(net + table));
        // Row 0 holds the column titles.
        for (std::size_t i = 1; i < lines.size(); ++i) {
            std::istringstream fields(lines[i]);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            // Each of queues and timer is a pair joined by a colon and reads as one word, which
            // makes the inode the tenth.
            if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
                continue;
            if (!owned(inode)) continue;
            // TCP 0A is LISTEN; a UDP socket with a port of its own and no peer takes any sender's datagrams.
            const bool waiting = tcp ? state == "0A" : !port_is_zero(local) && port_is_zero(remote);
            if (waiting) found.push_back(table + " " + endpoint_text(local, ipv6));
        }
    }
    const auto unix_lines = lines_of(read_file(net + "unix"));
    for (std::size_t i = 1; i < unix_lines.size(); ++i) {
        std::istringstream fields(unix_lines[i]);
        std::string slot, references, protocol, flags, type, state, inode, path;
        if (!(fields >> slot >> references >> protocol >> flags >> type >> state >> inode)) continue;
        // Read apart from the others because an unnamed socket has no path column; the failed read
        // leaves path empty and the row still counts.
        fields >> path;
        constexpr unsigned long accepting_connections = 0x10000;  // __SO_ACCEPTCON
        // The flags column is hexadecimal: 00010000 has the listening bit set, 00000000 does not.
        if (owned(inode) && (std::stoul(flags, nullptr, 16) & accepting_connections) != 0)
            found.push_back("unix " + (path.empty() ? "(unnamed)" : path));
    }
    return found;
}

}  // namespace app_harness
