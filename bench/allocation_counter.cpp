/*
 * Puts counting versions of the C allocation functions and of operator new in front of glibc's own
 * allocator, which does the work. The operators call the __libc_ entry points directly instead of
 * malloc, so one new expression adds to news and leaves mallocs alone. All the memory comes from
 * that one heap, so free and each form of delete can return it through the same call.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <new>

// The C library's own allocator, under the names glibc exports it by besides malloc & co.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

// Constant-initialised, so allocations made while other files' globals are being constructed count
// too. Relaxed order is enough because no other data is published through the counters.
std::atomic<std::int64_t> mallocs{0};
std::atomic<std::int64_t> news{0};

void* counted_new(std::size_t size) {
    news.fetch_add(1, std::memory_order_relaxed);
    // operator new must return a non-null pointer even for zero bytes, which malloc(0) does not
    // promise, so a size of 0 asks for 1.
    if (void* memory = __libc_malloc(size != 0 ? size : 1)) return memory;
    throw std::bad_alloc();
}

void* counted_aligned_new(std::size_t size, std::align_val_t alignment) {
    news.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = __libc_memalign(std::size_t(alignment), size != 0 ? size : 1)) return memory;
    throw std::bad_alloc();
}

}  // namespace

allocation_counter::Counts allocation_counter::now() {
    // The two loads are separate, so while other threads allocate, the pair may not belong to one
    // instant.
    return {mallocs.load(std::memory_order_relaxed), news.load(std::memory_order_relaxed)};
}

// The C library declares these noexcept in C++; the replacements must say the same.
extern "C" {

void* malloc(std::size_t size) noexcept {
    mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size) noexcept {
    mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}

void free(void* pointer) noexcept { __libc_free(pointer); }

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept {
    mallocs.fetch_add(1, std::memory_order_relaxed);
    // The alignment must be a power of two no smaller than a pointer: with 8-byte pointers 16
    // passes, 4 is too small, and 24 fails because 24 & 23 = 16. Errors are returned as codes and
    // leave *result untouched.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* memory = __libc_memalign(alignment, size);
    if (memory == nullptr) return ENOMEM;
    *result = memory;
    return 0;
}

}  // extern "C"

void* operator new(std::size_t size) { return counted_new(size); }
void* operator new[](std::size_t size) { return counted_new(size); }
// Turns the exception of the throwing path into null, since one escaping a noexcept function would
// end the process.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted_new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t alignment) { return counted_aligned_new(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return counted_aligned_new(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return counted_aligned_new(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
    return operator new(size, alignment, tag);
}

// The size and alignment that some overloads receive go unused: glibc finds the block from its
// pointer, for memalign memory too, and ignores null.
void operator delete(void* pointer) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer) noexcept { __libc_free(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { __libc_free(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { __libc_free(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { __libc_free(pointer); }
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept { __libc_free(pointer); }
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free(pointer); }
