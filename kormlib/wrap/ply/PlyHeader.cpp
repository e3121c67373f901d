/*
 * Parses the header line by line, choosing a reader by each line's first word. Elements and
 * properties keep their order in the file, which is the order the data follows, and a property
 * belongs to the element line last read. The first bad line ends the parse with its code and
 * leaves the header partly filled.
 */
#include "PlyHeader.h"

#include "TextNumber.h"

namespace korm::ply {

namespace {

struct TypeName {
    std::string_view name;
    Type type;
};

// Both spellings lead to the same Type, so later code need not care which one the file used.
constexpr TypeName typeNames[] = {
    {"char", Type::Char},     {"uchar", Type::UChar},   {"short", Type::Short},   {"ushort", Type::UShort},
    {"int", Type::Int},       {"uint", Type::UInt},     {"float", Type::Float},   {"double", Type::Double},
    {"int8", Type::Char},     {"uint8", Type::UChar},   {"int16", Type::Short},   {"uint16", Type::UShort},
    {"int32", Type::Int},     {"uint32", Type::UInt},   {"float32", Type::Float}, {"float64", Type::Double},
};

Code readFormat(Words &words, Header &header)
{
    // Only the format's name is examined; whatever follows it on the line is ignored.
    std::string_view name;
    if (!words.next(name))
        return NoFormat;
    if (name == "ascii")
        header.format = Format::Ascii;
    else if (name == "binary_little_endian")
        header.format = Format::BinaryLittleEndian;
    else if (name == "binary_big_endian")
        header.format = Format::BinaryBigEndian;
    else
        return NoFormat;
    return NoError;
}

Code readElement(Words &words, Header &header)
{
    std::string_view name, count;
    int64_t n = 0;
    // The count is parsed as signed so that a minus sign can be refused; converted to uint64_t, -1
    // would become an enormous count.
    if (!words.next(name) || !words.next(count) || !parseNumber(count, n) || n < 0)
        return HeaderSyntax;
    header.elements.push_back({std::string(name), uint64_t(n), {}});
    return NoError;
}

Code readProperty(Words &words, Header &header)
{
    if (header.elements.empty())
        return PropertyWithoutElement;
    Property property;
    std::string_view word;
    if (!words.next(word))
        return HeaderSyntax;
    // For "property list uchar int vertex_indices" this branch takes uchar as the count type and
    // leaves int in word, so the lines below read type and name alike for lists and scalars.
    if (word == "list") {
        if (!words.next(word))
            return HeaderSyntax;
        property.countType = typeFromName(word);
        if (property.countType == Type::None)
            return BadTypeName;
        // A float or double cannot serve as the type of a list's count.
        if (!isIntegral(property.countType))
            return HeaderSyntax;
        if (!words.next(word))
            return HeaderSyntax;
    }
    property.type = typeFromName(word);
    if (property.type == Type::None)
        return BadTypeName;
    if (!words.next(word))
        return HeaderSyntax;
    property.name = std::string(word);
    header.elements.back().properties.push_back(std::move(property));
    return NoError;
}

}

Type typeFromName(std::string_view name)
{
    for (const TypeName &t : typeNames)
        if (t.name == name)
            return t.type;
    return Type::None;
}

int typeSize(Type type)
{
    switch (type) {
    case Type::Char:
    case Type::UChar:
        return 1;
    case Type::Short:
    case Type::UShort:
        return 2;
    case Type::Int:
    case Type::UInt:
    case Type::Float:
        return 4;
    case Type::Double:
        return 8;
    case Type::None:
        break;
    }
    return 0;
}

bool isIntegral(Type type)
{
    return type != Type::None && type != Type::Float && type != Type::Double;
}

// Returns the first match, or null. The pointer goes into the vector and is invalid once
// properties are added.
const Property *Element::property(std::string_view wanted) const
{
    for (const Property &p : properties)
        if (p.name == wanted)
            return &p;
    return nullptr;
}

const Element *Header::element(std::string_view wanted) const
{
    for (const Element &e : elements)
        if (e.name == wanted)
            return &e;
    return nullptr;
}

Code readHeader(ByteInput &in, Header &header)
{
    // Clears what an earlier read left, as elements and comments are appended.
    header = Header();
    std::string_view line;
    if (!in.line(line))
        return NoHeader;
    Words magic(line);
    std::string_view word;
    if (!magic.next(word) || word != "ply")
        return NoHeader;

    bool haveFormat = false;
    // The words are views into the input's buffer, which the next line() may move, so names and
    // comments are copied into strings.
    while (in.line(line)) {
        Words words(line);
        // Blank lines are allowed and skipped.
        if (!words.next(word))
            continue;
        Code code = NoError;
        // line() has already consumed this line's LF, so the input stands at the first data byte.
        // A header without a format line fails only here.
        if (word == "end_header")
            return haveFormat ? NoError : NoFormat;
        if (word == "format") {
            code = readFormat(words, header);
            haveFormat = code == NoError;
        } else if (word == "comment") {
            header.comments.emplace_back(words.rest());
        } else if (word == "obj_info") {
            header.objInfo.emplace_back(words.rest());
        } else if (word == "element") {
            code = readElement(words, header);
        } else if (word == "property") {
            code = readProperty(words, header);
        } else {
            code = HeaderSyntax;
        }
        if (code != NoError)
            return code;
    }
    return EofInHeader;
}

}
