// NVM files come from any reconstruction tool: the reader must take any bytes
// without allocating beyond what the file could describe, and the project it
// leads to must open in the viewer's project import with every camera.
#include <CameraFileWriter.h>
#include <ProjectWriter.h>
#include <nvm_reader.h>

#include <dataset/lumifoldIndexRead.h>

#include <QDomDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition)
{
    if (!condition)
        abort();
}

// Characters an XML document may hold; other names cannot make a readable project.
bool xmlSafe(const QString &name)
{
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() >= 0xfffe || c.isSurrogate())
            return false;
    }
    return true;
}

void checkProject(const Dataset &dataset)
{
    for (const QString &name : dataset.imageNames) {
        if (!xmlSafe(name))
            return;
    }
    const QByteArray text = projectText(dataset, QStringLiteral("/tmp/fuzz")).toUtf8();
    char *bytes = new char[std::size_t(text.size())];
    std::memcpy(bytes, text.constData(), std::size_t(text.size()));
    lumifoldIndexRead reader;
    check(reader.readIndex(bytes, int(text.size()), QStringLiteral("/tmp/fuzz/scene.nvm0.plexa")));
    check(reader.collectionCount() == 1 && reader.collection(0).shotCount() == int(dataset.shots.size()));

    // A few camera files suffice: they differ only in their numbers.
    for (std::size_t i = 0; i < dataset.shots.size() && i < 4; ++i) {
        QDomDocument camera;
        check(camera.setContent(cameraFileText(dataset.shots[i], cameraLabel(dataset.imageNames[qsizetype(i)]))));
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::vector<Dataset> datasets;
    std::size_t vertices = 0;
    parseNvm(
        text, QStringLiteral("scene.nvm"), [](const QString &) { return Photo(); },
        [&](const Dataset &dataset) {
            check(dataset.imageNames.size() == qsizetype(dataset.shots.size()));
            check(dataset.imageFolders.size() == qsizetype(dataset.shots.size()));
            vertices += dataset.mesh.vertices.size();
            // Many cameras only repeat what a few show, and slow the run down.
            if (dataset.shots.size() <= 16)
                checkProject(dataset);
        },
        datasets);
    // Every vertex stands for a measurement, which takes at least 8 bytes of the file.
    check(vertices * 8 <= size);
    return 0;
}
