/*
 * Serves bytes from memory or from a device through the same three pointers, so scanning code need
 * not know which it has. A memory input covers all its bytes at once; a device input starts with
 * an empty range, which makes the first require() call refill(). Refilling moves the unread bytes,
 * so pointers from data() and views from token() or line() hold only until the next call that may
 * refill.
 */
#include "ByteInput.h"

#include <algorithm>
#include <cstring>

namespace korm {

ByteInput::ByteInput(const char *data, size_t size)
    : begin_(data), cursor_(data), end_(data + size), size_(size)
{
}

ByteInput::ByteInput(QIODevice *device, size_t window)
    : device_(device), window_(std::max<size_t>(window, 4096)), size_(uint64_t(std::max<qint64>(device->size(), 0)))
{
    begin_ = cursor_ = end_ = window_.data();
}

bool ByteInput::refill(size_t n)
{
    if (!device_ || n > window_.size())
        return false;
    // Keep the unread tail, move it to the front and top the window up.
    const size_t kept = available();
    // Must run before the pointers are reset: with 100 bytes consumed, windowStart_ grows by 100
    // while cursor_ - begin_ falls to 0, so position() stays the same.
    windowStart_ += uint64_t(cursor_ - begin_);
    std::memmove(window_.data(), cursor_, kept);
    size_t filled = kept;
    // A device may deliver less than asked, so reading goes on until the window is full or nothing
    // more comes.
    while (filled < window_.size()) {
        const qint64 got = device_->read(window_.data() + filled, qint64(window_.size() - filled));
        if (got <= 0)
            break;
        filled += size_t(got);
    }
    begin_ = cursor_ = window_.data();
    end_ = begin_ + filled;
    return filled >= n;
}

bool ByteInput::skipBytes(uint64_t n)
{
    while (n > 0) {
        if (!require(1))
            return false;
        const size_t step = size_t(std::min<uint64_t>(n, available()));
        skip(step);
        n -= step;
    }
    return true;
}

namespace {

// Text formats are scanned byte by byte; a table is the cheapest test.
struct BlankTable {
    bool blank[256] = {};
    constexpr BlankTable()
    {
        for (int c = 0; c < 256; ++c)
            blank[c] = isBlank(char(c));
    }
};
constexpr BlankTable blanks;

const char *skipBlanks(const char *p, const char *end)
{
    while (p < end && blanks.blank[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

const char *skipWord(const char *p, const char *end)
{
    while (p < end && !blanks.blank[static_cast<unsigned char>(*p)])
        ++p;
    return p;
}

}

bool ByteInput::token(std::string_view &out)
{
    for (;;) {
        cursor_ = skipBlanks(cursor_, end_);
        if (cursor_ < end_)
            break;
        if (!require(1))
            return false;
    }
    const char *p = skipWord(cursor_, end_);
    // When the token already starts the window, moving it would free no room, so the piece is
    // returned as it is.
    if (p == end_ && device_ && cursor_ != begin_) {
        // The token may go on past the window: bring the rest in and scan again.
        const size_t offset = size_t(p - cursor_);
        // The result does not matter, since a short last window is normal; p is rebuilt from the
        // offset because the bytes have moved.
        refill(window_.size());
        p = skipWord(cursor_ + offset, end_);
    }
    out = std::string_view(cursor_, size_t(p - cursor_));
    cursor_ = p;
    return true;
}

bool ByteInput::line(std::string_view &out)
{
    if (!require(1))
        return false;
    const char *newline = static_cast<const char *>(std::memchr(cursor_, '\n', available()));
    if (!newline && device_ && cursor_ != begin_) {
        refill(window_.size());
        newline = static_cast<const char *>(std::memchr(cursor_, '\n', available()));
    }
    const char *stop = newline ? newline : end_;
    out = std::string_view(cursor_, size_t(stop - cursor_));
    if (!out.empty() && out.back() == '\r')
        out.remove_suffix(1);
    cursor_ = newline ? newline + 1 : end_;
    return true;
}

}
