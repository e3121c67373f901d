#pragma once
// Reads the records of one PLY element. The caller binds the properties it
// wants: scalars go into its own record at a given offset, converted to the
// slot's type; lists are collected per record. Every other property is read
// and dropped. Binary records without lists are decoded with a precomputed
// plan of byte copies, which keeps big point clouds cheap.
#include "PlyHeader.h"

#include <QtEndian>

#include <cstddef>
#include <string_view>
#include <vector>

namespace korm::ply {

// Where a bound scalar goes in the caller's record, and as what type.
struct Slot {
    Type type = Type::None;
    size_t offset = 0;
};

class ElementReader {
public:
    ElementReader(Format format, const Element &element);

    // Stores scalar property `name` at `slot` of every record read.
    // PropertyNotFound when the element lacks it, IncompatibleType for a list,
    // BadTypeOnAdd for a slot without a type.
    Code bind(std::string_view name, Slot slot);
    // Collects list property `name`; after each read its items are in list(index).
    Code bindList(std::string_view name, int &index);

    // The most records that `bytes` of input can hold, so that a count from a
    // header is believed only as far as the file can back it.
    uint64_t plausibleCount(uint64_t bytes) const;

    // Reads the next record into `record` (when something is bound to it).
    // False when the input ends inside the record or a list count is impossible.
    bool read(ByteInput &in, void *record);
    // Reads up to `count` records into consecutive records `stride` bytes
    // apart, as many as the input holds at once (at least one unless it has
    // ended); returns how many were read.
    size_t readMany(ByteInput &in, void *first, size_t stride, size_t count);
    const std::vector<double> &list(int index) const { return lists_[size_t(index)]; }

private:
    struct Step {
        std::string_view name; // the element's, which outlives the reader
        Type type = Type::None;
        Type countType = Type::None;
        size_t fileOffset = 0; // within a fixed-size binary record
        Slot slot;
        int list = -1;
    };
    struct Copy {
        size_t fileOffset;
        size_t slotOffset;
        size_t bytes;
    };

    Step *step(std::string_view name);
    void plan();
    bool readBinary(ByteInput &in, char *record);
    bool readAscii(ByteInput &in, char *record);
    bool readBinaryList(ByteInput &in, const Step &step);
    bool readAsciiList(ByteInput &in, const Step &step);

    Format format_;
    std::vector<Step> steps_;
    std::vector<std::vector<double>> lists_;
    bool fixed_ = true;         // binary without lists: every record has recordBytes_
    size_t recordBytes_ = 0;    // fixed records: their size; otherwise the least a record takes
    std::vector<Copy> copies_;  // fixed records: bound values copied as they are
    std::vector<const Step *> conversions_; // fixed records: bound values that need converting
    bool planned_ = false;
};

// Whether binary values of the format need their bytes reversed here.
bool needsSwap(Format format);
// Decodes one binary value of `type` at p; `swap` from needsSwap().
double loadValue(Type type, const char *p, bool swap);
// The same for a type known when compiling.
template <class T>
T loadAs(const char *p, bool swap)
{
    const T value = qFromUnaligned<T>(p);
    return swap ? qbswap(value) : value;
}
// Stores v at p as `type`: integers saturate, NaN becomes 0.
void storeValue(Type type, char *p, double v);

}
