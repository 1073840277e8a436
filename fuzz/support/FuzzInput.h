// Turns a fuzzer's bytes into the values a target needs. Reads past the end give zeros, so that
// every input, however short, drives a whole run.
#ifndef KORVEL_FUZZ_SUPPORT_FUZZ_INPUT_H
#define KORVEL_FUZZ_SUPPORT_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

namespace KorvelFuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Empty() const { return size_ == 0; }
    size_t Left() const { return size_; }

    template <typename T>
    T Take() {
        T value{};
        TakeInto(&value, sizeof(value));
        return value;
    }
    // Copies up to size bytes into destination; the rest of destination is left as it was.
    size_t TakeInto(void* destination, size_t size) {
        const size_t count = size < size_ ? size : size_;
        if (count > 0) {
            std::memcpy(destination, data_, count);
        }
        data_ += count;
        size_ -= count;
        return count;
    }
    std::vector<uint8_t> TakeBytes(size_t size) {
        std::vector<uint8_t> bytes(size < size_ ? size : size_);
        TakeInto(bytes.data(), bytes.size());
        return bytes;
    }
    std::vector<uint8_t> Rest() { return TakeBytes(size_); }

    // One of the values, always.
    template <typename T>
    T Pick(std::initializer_list<T> values) {
        return values.begin()[Take<uint8_t>() % values.size()];
    }
    // One of the values that matter, or now and then any value of the type (never for pointers).
    template <typename T>
    T OneOf(std::initializer_list<T> values) {
        static_assert(!std::is_pointer<T>::value, "a pointer cannot be taken from the input");
        const uint8_t choice = Take<uint8_t>();
        if (choice < 224) {
            return values.begin()[choice % values.size()];
        }
        return Take<T>();
    }

private:
    const uint8_t* data_;
    size_t size_;
};

// Splits text at every line that holds exactly the separator.
std::vector<std::string> SplitSections(const std::string& text, const std::string& separatorLine);

}  // namespace KorvelFuzz

#endif
