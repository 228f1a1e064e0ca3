// Preloaded into the program under test (LD_PRELOAD): counts the blocks and
// bytes it holds on the heap into a shared record, so that a soak sees what
// the program keeps with no hook in the program itself. Resident memory
// would tell the same but for the pages that malloc, Mesa and the kernel
// keep or drop as the machine's load has it.
//
// Each allocation function of glibc is replaced by a call of glibc's own
// (__libc_*), counted; glibc's functions that allocate call these through
// the symbol table, so they are counted too.
#include "heap_record.h"
#include "shared_record.h"

#include <malloc.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

// glibc's own allocators, which it exports for replacements such as this.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

// Counted here until the shared record is mapped.
HeapRecord early{};
HeapRecord* record = &early;

void counted(void* block)
{
    if (block != nullptr) {
        record->blocks.fetch_add(1, std::memory_order_relaxed);
        record->bytes.fetch_add(static_cast<std::int64_t>(malloc_usable_size(block)), std::memory_order_relaxed);
    }
}

void uncounted(void* block)
{
    if (block != nullptr) {
        record->blocks.fetch_sub(1, std::memory_order_relaxed);
        record->bytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(block)), std::memory_order_relaxed);
    }
}

__attribute__((constructor)) void mapRecord()
{
    HeapRecord* mapped = mapRecordNamedBy<HeapRecord>(heapRecordVariable);
    if (mapped != nullptr) {
        mapped->blocks.store(early.blocks.load());
        mapped->bytes.store(early.bytes.load());
        record = mapped;
    }
}

}  // namespace

// Parameter names as in <stdlib.h> and <malloc.h>.
extern "C" {

void* malloc(std::size_t size)
{
    void* block = __libc_malloc(size);
    counted(block);
    return block;
}

void* calloc(std::size_t nmemb, std::size_t size)
{
    void* block = __libc_calloc(nmemb, size);
    counted(block);
    return block;
}

void* realloc(void* ptr, std::size_t size)
{
    const std::int64_t before = ptr != nullptr ? static_cast<std::int64_t>(malloc_usable_size(ptr)) : 0;
    void* block = __libc_realloc(ptr, size);
    if (block == nullptr && ptr != nullptr && size != 0) {
        return nullptr;  // failed: the old block stays as it was
    }
    if (ptr != nullptr) {  // the old block is gone, moved or freed
        record->blocks.fetch_sub(1, std::memory_order_relaxed);
        record->bytes.fetch_sub(before, std::memory_order_relaxed);
    }
    counted(block);
    return block;
}

void* reallocarray(void* ptr, std::size_t nmemb, std::size_t size)
{
    std::size_t total = 0;
    if (__builtin_mul_overflow(nmemb, size, &total)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(ptr, total);  // NOLINT(cppcoreguidelines-no-malloc): the counted one above
}

void free(void* ptr)
{
    uncounted(ptr);
    __libc_free(ptr);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    void* block = __libc_memalign(alignment, size);
    counted(block);
    return block;
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void** memptr, std::size_t alignment, std::size_t size)
{
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) {
        return EINVAL;
    }
    void* block = memalign(alignment, size);
    if (block == nullptr) {
        return ENOMEM;
    }
    *memptr = block;
    return 0;
}

void* valloc(std::size_t size)
{
    return memalign(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), size);
}

void* pvalloc(std::size_t size)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return memalign(page, (size + page - 1) / page * page);
}

}  // extern "C"
