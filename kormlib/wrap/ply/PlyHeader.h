#pragma once
// The header of a PLY file: format, elements and their properties, comments.
#include "ByteInput.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korm::ply {

// Result codes of PLY reading, shared by the header, the element reader and
// the mesh import.
enum Code {
    NoError = 0,
    CantOpen = 1,
    NoHeader = 2,
    EofInHeader = 3,
    NoFormat = 4,
    HeaderSyntax = 5,
    PropertyWithoutElement = 6,
    BadTypeName = 7,
    ElementNotFound = 8,
    PropertyNotFound = 9,
    BadTypeOnAdd = 10,
    IncompatibleType = 11,
    BadCast = 12,
    NoVertexField = 14,
    NoFaceField = 15,
    UnexpectedEof = 16,
    FaceMoreThan3 = 17,
    BadVertexInFace = 18,
    FaceTexcoordCount = 19,
    ColorCountMismatch = 20,
    BadVertexInEdge = 21,
};

enum class Type : uint8_t { None, Char, UChar, Short, UShort, Int, UInt, Float, Double };

// Both the classic names ("uchar") and the sized ones ("uint8"); None if unknown.
Type typeFromName(std::string_view name);
int typeSize(Type type);
bool isIntegral(Type type);

enum class Format { Ascii, BinaryLittleEndian, BinaryBigEndian };

struct Property {
    std::string name;
    Type type = Type::None;      // of the value, or of each list item
    Type countType = Type::None; // None for a scalar, the count's type for a list

    bool isList() const { return countType != Type::None; }
};

struct Element {
    std::string name;
    uint64_t count = 0;
    std::vector<Property> properties;

    const Property *property(std::string_view name) const;
};

struct Header {
    Format format = Format::Ascii;
    std::vector<Element> elements;
    std::vector<std::string> comments;
    std::vector<std::string> objInfo;

    const Element *element(std::string_view name) const;
};

// Reads the header up to and including "end_header", leaving the input at the
// first data byte. Returns NoError or the header's failure code.
Code readHeader(ByteInput &in, Header &header);

}
