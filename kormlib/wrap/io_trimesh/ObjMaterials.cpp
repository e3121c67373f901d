/*
 * Goes through a material library line by line, where "newmtl" opens an entry and the statements
 * after it fill in the last one.
 */
#include "ObjMaterials.h"

#include "wrap/ply/TextNumber.h"

#include <algorithm>
#include <cmath>

namespace korm {

uint8_t unitToByte(float value)
{
    // NaN is replaced first because clamping does not remove it and its conversion to a byte is
    // undefined; 0.5 gives 127.5, rounded to 128.
    return uint8_t(std::clamp(std::isnan(value) ? 0.0f : std::round(value * 255.0f), 0.0f, 255.0f));
}

void readObjMaterials(ByteInput &in, std::vector<ObjMaterial> &materials)
{
    std::string_view line, keyword, word;
    while (in.line(line)) {
        Words words(line);
        if (!words.next(keyword))
            continue;
        if (keyword == "newmtl") {
            materials.push_back({});
            materials.back().name = std::string(words.rest());
        } else if (materials.empty()) {
            continue;
        } else if (keyword == "Kd") {
            // With fewer than three numbers the remaining channels keep the value they had.
            for (int k = 0; k < 3 && words.next(word); ++k)
                materials.back().diffuse[k] = unitToByte(numberOrZero<float>(word));
        } else if (keyword == "map_Kd") {
            // Options come before the file name, which is the last word.
            std::string_view name;
            while (words.next(word))
                name = word;
            materials.back().texture = std::string(name);
        }
    }
}

}
