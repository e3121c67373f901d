#pragma once
// The bytes of one input, read front to back: a buffer in memory, or a device
// read through a fixed window so that a big file is never held twice. Text
// readers take tokens or lines from it; binary readers ask for n bytes at a
// time and decode them in place.
#include <QIODevice>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace korm {

class ByteInput {
public:
    // Reads from memory that must outlive the input; nothing is copied.
    ByteInput(const char *data, size_t size);
    // Reads an open device of known size through a window of `window` bytes.
    explicit ByteInput(QIODevice *device, size_t window = size_t(1) << 20);

    ByteInput(const ByteInput &) = delete;
    ByteInput &operator=(const ByteInput &) = delete;

    uint64_t size() const { return size_; }
    uint64_t position() const { return windowStart_ + uint64_t(cursor_ - begin_); }
    uint64_t remaining() const { return size_ > position() ? size_ - position() : 0; }
    bool atEnd() { return !require(1); }

    // Makes at least n bytes available at data(). False when the input ends
    // first or n exceeds the window; available() bytes are there all the same.
    bool require(size_t n) { return size_t(end_ - cursor_) >= n || refill(n); }
    const char *data() const { return cursor_; }
    size_t available() const { return size_t(end_ - cursor_); }
    void skip(size_t n) { cursor_ += n; }

    // Skips n bytes, which may reach beyond the window. False if the input ends first.
    bool skipBytes(uint64_t n);

    // The next run of non-blank bytes (blanks: space, tab, CR, LF, FF, VT).
    // A token longer than the window comes in window-sized pieces. False at the end.
    bool token(std::string_view &out);
    // The next line without its LF (and CR). False at the end.
    bool line(std::string_view &out);

private:
    bool refill(size_t n);

    QIODevice *device_ = nullptr;
    std::vector<char> window_;
    const char *begin_ = nullptr;
    const char *cursor_ = nullptr;
    const char *end_ = nullptr;
    uint64_t windowStart_ = 0;
    uint64_t size_ = 0;
};

constexpr bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}
