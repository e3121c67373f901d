/*
 * Decodes the records of one element into caller-chosen offsets, following a list of steps made
 * once from the element's properties. bind() and bindList() mark the wanted steps before reading
 * starts. From there readMany() takes one of two paths: binary records without lists go column by
 * column through the copies and conversions that plan() prepares, while all others go record by
 * record through readAscii() or readBinary(). Converted binary values pass through double, which
 * holds each of the PLY types exactly.
 */
#include "PlyElementReader.h"

#include "TextNumber.h"

#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace korm::ply {

namespace {

template <class T>
void storeAs(char *p, T value)
{
    std::memcpy(p, &value, sizeof(T));
}

// The limits are tested before the cast because casting an out-of-range double to an integer is
// undefined. For uint8_t, 300 gives 255, -5 gives 0 and 2.9 gives 2.
template <class T>
T saturated(double v)
{
    // NaN fails both comparisons below and would otherwise reach the cast.
    if (std::isnan(v))
        return 0;
    if (v <= double(std::numeric_limits<T>::lowest()))
        return std::numeric_limits<T>::lowest();
    if (v >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(v);
}

// Values outside float's range become infinities here rather than in the cast, where the result
// would be undefined. NaN fails both tests and stays NaN.
float toFloat(double v)
{
    constexpr double biggest = double(std::numeric_limits<float>::max());
    if (v > biggest)
        return std::numeric_limits<float>::infinity();
    if (v < -biggest)
        return -std::numeric_limits<float>::infinity();
    return float(v);
}

template <size_t Bytes>
void copyColumn(const char *from, size_t fromStride, char *to, size_t toStride, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        std::memcpy(to + i * toStride, from + i * fromStride, Bytes);
}

// A list count as read: whole, not negative.
bool validCount(double count)
{
    // NaN fails the first comparison. Infinity passes here and is refused by the callers' check
    // against the remaining input.
    return count >= 0 && count == std::floor(count);
}

double asciiValue(std::string_view token)
{
    return numberOrZero<double>(token);
}

}

bool needsSwap(Format format)
{
    const bool bigEndianData = format == Format::BinaryBigEndian;
    return bigEndianData != (Q_BYTE_ORDER == Q_BIG_ENDIAN);
}

double loadValue(Type type, const char *p, bool swap)
{
    switch (type) {
    case Type::Char:
        return loadAs<int8_t>(p, false);
    case Type::UChar:
        return loadAs<uint8_t>(p, false);
    case Type::Short:
        return loadAs<int16_t>(p, swap);
    case Type::UShort:
        return loadAs<uint16_t>(p, swap);
    case Type::Int:
        return loadAs<int32_t>(p, swap);
    case Type::UInt:
        return loadAs<uint32_t>(p, swap);
    case Type::Float:
        return loadAs<float>(p, swap);
    case Type::Double:
        return loadAs<double>(p, swap);
    case Type::None:
        break;
    }
    return 0;
}

void storeValue(Type type, char *p, double v)
{
    switch (type) {
    case Type::Char:
        return storeAs(p, saturated<int8_t>(v));
    case Type::UChar:
        return storeAs(p, saturated<uint8_t>(v));
    case Type::Short:
        return storeAs(p, saturated<int16_t>(v));
    case Type::UShort:
        return storeAs(p, saturated<uint16_t>(v));
    case Type::Int:
        return storeAs(p, saturated<int32_t>(v));
    case Type::UInt:
        return storeAs(p, saturated<uint32_t>(v));
    case Type::Float:
        return storeAs(p, toFloat(v));
    case Type::Double:
        return storeAs(p, v);
    case Type::None:
        break;
    }
}

ElementReader::ElementReader(Format format, const Element &element) : format_(format)
{
    size_t offset = 0;
    for (const Property &p : element.properties) {
        Step step;
        step.name = p.name;
        step.type = p.type;
        step.countType = p.countType;
        // Offsets are used only when the element has no list. Three floats and a uchar get offsets
        // 0, 4, 8 and 12, and recordBytes_ ends at 13.
        step.fileOffset = offset;
        if (p.isList()) {
            fixed_ = false;
            // Only the count is added, since a list may be empty; recordBytes_ thus becomes the
            // least a record can take.
            recordBytes_ += size_t(typeSize(p.countType));
        } else {
            offset += size_t(typeSize(p.type));
            recordBytes_ += size_t(typeSize(p.type));
        }
        steps_.push_back(step);
    }
    if (format_ == Format::Ascii) {
        fixed_ = false;
        // Every value takes at least one character and one blank.
        recordBytes_ = 2 * element.properties.size();
    }
}

// With duplicate names the first property wins; a later one is still read, to keep the position
// right, but cannot be bound.
ElementReader::Step *ElementReader::step(std::string_view name)
{
    for (Step &s : steps_)
        if (s.name == name)
            return &s;
    return nullptr;
}

Code ElementReader::bind(std::string_view name, Slot slot)
{
    if (slot.type == Type::None)
        return BadTypeOnAdd;
    Step *s = step(name);
    if (!s)
        return PropertyNotFound;
    if (s->countType != Type::None)
        return IncompatibleType;
    s->slot = slot;
    // The plan holds copies of slot offsets, so a new binding makes it stale; the next readMany()
    // rebuilds it.
    planned_ = false;
    return NoError;
}

Code ElementReader::bindList(std::string_view name, int &index)
{
    Step *s = step(name);
    if (!s)
        return PropertyNotFound;
    if (s->countType == Type::None)
        return IncompatibleType;
    // Binding the same list again returns the index it already has.
    if (s->list < 0) {
        s->list = int(lists_.size());
        lists_.emplace_back();
    }
    index = s->list;
    return NoError;
}

uint64_t ElementReader::plausibleCount(uint64_t bytes) const
{
    // A record of no properties takes no bytes; any count of them is harmless
    // to read, but nothing is worth reserving for them.
    return recordBytes_ == 0 ? 0 : bytes / recordBytes_ + 1;
}

// Sorts the bound steps into plain byte copies and conversions. The pointers kept in conversions_
// stay valid because steps_ does not grow after construction.
void ElementReader::plan()
{
    copies_.clear();
    conversions_.clear();
    const bool swap = needsSwap(format_);
    for (const Step &s : steps_) {
        if (s.slot.type == Type::None)
            continue;
        const size_t bytes = size_t(typeSize(s.type));
        // Single bytes have no byte order, so they are copied even when the file's order differs
        // from the machine's.
        const bool asIs = s.slot.type == s.type && (!swap || bytes == 1);
        if (!asIs) {
            conversions_.push_back(&s);
            continue;
        }
        // Neighbours in the file that are neighbours in the record go in one copy.
        if (!copies_.empty()) {
            Copy &last = copies_.back();
            // Both sides must be adjacent. Floats x, y, z at file offsets 0, 4, 8 and slot offsets
            // 0, 4, 8 merge into one 12-byte copy; a gap in either starts a new one.
            if (last.fileOffset + last.bytes == s.fileOffset && last.slotOffset + last.bytes == s.slot.offset) {
                last.bytes += bytes;
                continue;
            }
        }
        copies_.push_back({s.fileOffset, s.slot.offset, bytes});
    }
    planned_ = true;
}

bool ElementReader::read(ByteInput &in, void *record)
{
    // A stride of 0 is fine because only one record is written.
    return readMany(in, record, 0, 1) == 1;
}

size_t ElementReader::readMany(ByteInput &in, void *first, size_t stride, size_t count)
{
    char *record = static_cast<char *>(first);
    if (!fixed_) {
        size_t done = 0;
        // A record that fails midway may be partly written, but it is not counted in the result.
        for (; done < count; ++done, record += stride)
            if (!(format_ == Format::Ascii ? readAscii(in, record) : readBinary(in, record)))
                break;
        return done;
    }
    if (!planned_)
        plan();
    // Refills only when less than one whole record is left in the window, so a call may return
    // fewer than count and the caller has to loop.
    if (count == 0 || !in.require(recordBytes_))
        return 0;
    // The zero test avoids dividing by zero for an element without properties. With 15-byte
    // records, a full window of 1048576 bytes gives at most 69905 records per call; the odd byte
    // is kept for the next refill.
    const size_t n = recordBytes_ == 0 ? count : std::min(count, in.available() / recordBytes_);
    const char *p = in.data();
    // Copy by copy rather than record by record: each inner loop moves a
    // constant number of bytes, which the compiler turns into plain moves.
    for (const Copy &c : copies_) {
        switch (c.bytes) {
        case 12:
            copyColumn<12>(p + c.fileOffset, recordBytes_, record + c.slotOffset, stride, n);
            break;
        case 4:
            copyColumn<4>(p + c.fileOffset, recordBytes_, record + c.slotOffset, stride, n);
            break;
        case 3:
            copyColumn<3>(p + c.fileOffset, recordBytes_, record + c.slotOffset, stride, n);
            break;
        default:
            for (size_t i = 0; i < n; ++i)
                std::memcpy(record + i * stride + c.slotOffset, p + i * recordBytes_ + c.fileOffset, c.bytes);
        }
    }
    const bool swap = needsSwap(format_);
    for (const Step *s : conversions_)
        for (size_t i = 0; i < n; ++i)
            storeValue(s->slot.type, record + i * stride + s->slot.offset,
                       loadValue(s->type, p + i * recordBytes_ + s->fileOffset, swap));
    // Nothing since require() has refilled, so p stayed valid through all columns; the whole batch
    // is consumed in one step.
    in.skip(n * recordBytes_);
    return n;
}

bool ElementReader::readBinary(ByteInput &in, char *record)
{
    const bool swap = needsSwap(format_);
    for (const Step &s : steps_) {
        if (s.countType != Type::None) {
            if (!readBinaryList(in, s))
                return false;
            continue;
        }
        const size_t bytes = size_t(typeSize(s.type));
        if (!in.require(bytes))
            return false;
        // Unbound values are not decoded, but their bytes are still skipped so that the next
        // property starts in the right place.
        if (s.slot.type != Type::None)
            storeValue(s.slot.type, record + s.slot.offset, loadValue(s.type, in.data(), swap));
        in.skip(bytes);
    }
    return true;
}

bool ElementReader::readBinaryList(ByteInput &in, const Step &s)
{
    const bool swap = needsSwap(format_);
    const size_t countBytes = size_t(typeSize(s.countType));
    if (!in.require(countBytes))
        return false;
    const double count = loadValue(s.countType, in.data(), swap);
    in.skip(countBytes);
    const size_t itemBytes = size_t(typeSize(s.type));
    // Checked before the resize, so a corrupt count cannot demand more items than the input can
    // back: 1000 four-byte items with 3000 bytes left are refused. The product is taken in double,
    // where it cannot wrap.
    if (!validCount(count) || count * double(itemBytes) > double(in.remaining()))
        return false;
    const size_t n = size_t(count);
    // An unbound list needs no storage and may be longer than the window, which skipBytes()
    // handles.
    if (s.list < 0)
        return in.skipBytes(uint64_t(n) * itemBytes);
    std::vector<double> &items = lists_[size_t(s.list)];
    items.resize(n);
    size_t i = 0;
    while (i < n) {
        // As many items as the window holds at once, at least one.
        if (!in.require(itemBytes))
            return false;
        // A list longer than the window is decoded in several batches; an item cut by the window's
        // end waits for the next require().
        const size_t batch = std::min(n - i, in.available() / itemBytes);
        const char *p = in.data();
        for (size_t k = 0; k < batch; ++k)
            items[i + k] = loadValue(s.type, p + k * itemBytes, swap);
        in.skip(batch * itemBytes);
        i += batch;
    }
    return true;
}

bool ElementReader::readAscii(ByteInput &in, char *record)
{
    std::string_view token;
    for (const Step &s : steps_) {
        if (s.countType != Type::None) {
            if (!readAsciiList(in, s))
                return false;
            continue;
        }
        // The token is taken even for an unbound property, and is converted before the next
        // token() call can move its bytes.
        if (!in.token(token))
            return false;
        // Float slots are parsed directly as float, because going from text to double to float
        // could round twice.
        if (s.slot.type == Type::Float)
            storeAs(record + s.slot.offset, numberOrZero<float>(token));
        else if (s.slot.type != Type::None)
            storeValue(s.slot.type, record + s.slot.offset, asciiValue(token));
    }
    return true;
}

bool ElementReader::readAsciiList(ByteInput &in, const Step &s)
{
    std::string_view token;
    if (!in.token(token))
        return false;
    const double count = asciiValue(token);
    // Each item takes a character and a blank, the last one perhaps only the character.
    if (!validCount(count) || count > double(in.remaining() / 2 + 1))
        return false;
    const size_t n = size_t(count);
    std::vector<double> *items = s.list < 0 ? nullptr : &lists_[size_t(s.list)];
    if (items)
        items->resize(n);
    // Items of an unbound list are still consumed one by one, since their length in text is not
    // known beforehand.
    for (size_t i = 0; i < n; ++i) {
        if (!in.token(token))
            return false;
        if (items)
            (*items)[i] = asciiValue(token);
    }
    return true;
}

}
