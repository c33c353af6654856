#!/usr/bin/env python3
"""The soak's receiver: counts the presence messages that reach two UDP ports on loopback.

Writes the two ports (the system picks them) to --ports, one line "PORT1 PORT2", once both are
bound. On SIGTERM or SIGINT it writes its counts to --summary as "name value" lines and ends:
datagrams per port, those that are not a presence message, what the kernel dropped at its
sockets (a full receive buffer), and the gaps between arrivals longer than one and a half frame
periods: at a steady frame rate those are frames the application did not take in time.
"""

import argparse
import os
import select
import signal
import socket
import struct
import time

ADDRESS = b"/zones/presence\0"


def is_presence_message(data):
    """The address, then "," and one "i" per zone, NULs up to a multiple of 4, one big-endian int each."""
    tags_end = data.find(b"\0", 17)
    if not data.startswith(ADDRESS) or data[16:17] != b"," or tags_end < 0:
        return False
    zones = tags_end - 17
    tag_field = 4 * ((zones + 2 + 3) // 4)
    if data[17:tags_end].strip(b"i") or data[tags_end:16 + tag_field].strip(b"\0"):
        return False
    if len(data) != 16 + tag_field + 4 * zones:
        return False
    counts = struct.unpack(">%di" % zones, data[16 + tag_field:])
    return all(0 <= count <= 20 for count in counts)


def kernel_drops(sockets):
    """The drops column of /proc/net/udp for these sockets."""
    inodes = {str(os.fstat(s.fileno()).st_ino) for s in sockets}
    drops = 0
    with open("/proc/self/net/udp") as table:
        for line in table.readlines()[1:]:
            fields = line.split()
            if fields[9] in inodes:
                drops += int(fields[-1])
    return drops


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ports", required=True)
    parser.add_argument("--summary", required=True)
    parser.add_argument("--fps", type=float, default=30.0)
    arguments = parser.parse_args()
    period = 1.0 / arguments.fps

    sockets = []
    for _ in range(2):
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.bind(("127.0.0.1", 0))
        sockets.append(s)
    with open(arguments.ports + ".new", "w") as ports:
        ports.write(" ".join(str(s.getsockname()[1]) for s in sockets) + "\n")
    os.rename(arguments.ports + ".new", arguments.ports)

    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(True))
    signal.signal(signal.SIGINT, lambda *_: stopping.append(True))

    received = [0, 0]
    malformed = 0
    last_arrival = None
    longest_gap = 0.0
    long_gaps = 0
    while not stopping:
        try:
            ready, _, _ = select.select(sockets, [], [], 0.5)
        except InterruptedError:
            continue
        for s in ready:
            data = s.recv(65536)
            now = time.monotonic()
            if not is_presence_message(data):
                malformed += 1
                continue
            received[sockets.index(s)] += 1
            if last_arrival is not None:
                gap = now - last_arrival
                longest_gap = max(longest_gap, gap)
                if gap > 1.5 * period:
                    long_gaps += 1
            last_arrival = now

    with open(arguments.summary, "w") as summary:
        summary.write("received_first_port %d\n" % received[0])
        summary.write("received_second_port %d\n" % received[1])
        summary.write("malformed %d\n" % malformed)
        summary.write("kernel_drops %d\n" % kernel_drops(sockets))
        summary.write("longest_gap_ms %.1f\n" % (longest_gap * 1000))
        summary.write("long_gaps %d\n" % long_gaps)


if __name__ == "__main__":
    main()
