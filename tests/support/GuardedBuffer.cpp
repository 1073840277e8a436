/*
 * Maps the data pages plus one more, revokes access to that last page, and lays the data so that
 * its end touches it.
 */
#include "GuardedBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace KorvelTest {

GuardedBuffer::GuardedBuffer(size_t size, uint8_t fill) : size_(size) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t dataPages = (size + page - 1) / page;
    mappingSize_ = (dataPages + 1) * page;
    mapping_ = mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping_ == MAP_FAILED) {
        throw std::runtime_error("mmap failed");
    }
    uint8_t* base = static_cast<uint8_t*>(mapping_);
    if (mprotect(base + dataPages * page, page, PROT_NONE) != 0) {
        // No destructor runs when a constructor throws, so the mapping is released here.
        munmap(mapping_, mappingSize_);
        throw std::runtime_error("mprotect failed");
    }
    // With 4096-byte pages, size 100 starts at base + 3996.
    data_ = base + dataPages * page - size;
    std::memset(data_, fill, size);
}

GuardedBuffer::~GuardedBuffer() { munmap(mapping_, mappingSize_); }

}  // namespace KorvelTest
