/*
 * Recognises the form of a reconstruction, loads its files and passes their bytes to the matching
 * parsers. A folder is tried as a binary model, then as a text model; any other existing path is
 * parsed as NVM. readModel runs the three parsers of a folder model in a fixed order, with one
 * PointIds carried between them. reconstructionFiles repeats the same choice of form without
 * reading anything.
 */
#include "ReconstructionReader.h"

#include "ColmapBinary.h"
#include "ColmapText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

// Points come before images because the images' observations are resolved through the point ids.
// The reader arrays below follow this order, so the two must be changed together.
const char *const binaryNames[] = {"cameras.bin", "points3D.bin", "images.bin"};
const char *const textNames[] = {"cameras.txt", "points3D.txt", "images.txt"};

// The file's bytes, mapped where possible so that a large model is not copied.
class FileBytes {
public:
    bool open(const QString &path, QString &error)
    {
        m_file.setFileName(path);
        if (!QFileInfo(path).isFile() || !m_file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read %1: %2").arg(path, m_file.errorString());
            return false;
        }
        // An empty file cannot be mapped; it counts as opened, with an empty view left for the
        // parser to judge.
        if (m_file.size() == 0)
            return true;
        if (const uchar *mapped = m_file.map(0, m_file.size())) {
            m_bytes = std::string_view(reinterpret_cast<const char *>(mapped), std::size_t(m_file.size()));
            return true;
        }
        // Mapping can fail on some file systems, and then the contents are held in memory instead.
        m_copy = m_file.readAll();
        m_bytes = std::string_view(m_copy.constData(), std::size_t(m_copy.size()));
        return true;
    }
    std::string_view bytes() const { return m_bytes; }

private:
    QFile m_file;
    QByteArray m_copy;
    // Points into the mapping or into m_copy, so it is valid only while this object lives.
    std::string_view m_bytes;
};

bool allPresent(const QDir &folder, const char *const (&names)[3])
{
    for (const char *name : names)
        if (!QFileInfo(folder.filePath(QLatin1String(name))).isFile())
            return false;
    return true;
}

using PartReader = std::function<bool(std::string_view, Reconstruction &, PointIds &, QString &)>;

bool readModel(const QDir &folder, const char *const (&names)[3], const PartReader (&readers)[3],
               Reconstruction &reconstruction, QString &error)
{
    // Shared by all three readers: the points reader receives it before the images reader looks
    // ids up in it.
    PointIds ids;
    for (int i = 0; i < 3; ++i) {
        // Lives for one pass, so the mapping ends before the next file is opened and nothing
        // parsed may keep a view into it.
        FileBytes file;
        if (!file.open(folder.filePath(QLatin1String(names[i])), error))
            return false;
        if (!readers[i](file.bytes(), reconstruction, ids, error)) {
            // Only parser errors get the folder put in front; an error from open already names the
            // full path.
            error = folder.path() + u'/' + error;
            return false;
        }
    }
    return true;
}

}

bool readReconstruction(const ReconstructionSource &source, Reconstruction &reconstruction, QString &kind,
                        QString &error)
{
    const QFileInfo info(source.path);
    if (!info.exists()) {
        error = QStringLiteral("the reconstruction %1 does not exist").arg(source.path);
        return false;
    }
    if (info.isDir()) {
        const QDir folder(source.path);
        // Binary wins when both forms are complete. A form with a file missing is passed over, so
        // an incomplete binary set still lets a text model be read.
        if (allPresent(folder, binaryNames)) {
            kind = QStringLiteral("sparse model (binary)");
            // The lambdas fit parsers with other parameter lists to PartReader; the camera parser
            // has no use for the ids.
            const PartReader readers[3] = {
                [](std::string_view b, Reconstruction &r, PointIds &, QString &e) { return parseColmapCamerasBinary(b, r, e); },
                parseColmapPointsBinary,
                [](std::string_view b, Reconstruction &r, PointIds &ids, QString &e) { return parseColmapImagesBinary(b, ids, r, e); }};
            return readModel(folder, binaryNames, readers, reconstruction, error);
        }
        if (allPresent(folder, textNames)) {
            kind = QStringLiteral("sparse model (text)");
            const PartReader readers[3] = {
                [](std::string_view b, Reconstruction &r, PointIds &, QString &e) { return parseColmapCamerasText(b, r, e); },
                parseColmapPointsText,
                [](std::string_view b, Reconstruction &r, PointIds &ids, QString &e) { return parseColmapImagesText(b, ids, r, e); }};
            return readModel(folder, textNames, readers, reconstruction, error);
        }
        error = QStringLiteral("%1 holds no sparse model: expected cameras, images and points3D as .bin or .txt files")
                    .arg(source.path);
        return false;
    }
    // No check of the extension or contents is made here; a file of another kind is left to the
    // parser to reject.
    kind = QStringLiteral("NVM file");
    FileBytes file;
    if (!file.open(source.path, error))
        return false;
    if (!parseNvmModel(file.bytes(), source.nvmModel, source.photoSize, reconstruction, error)) {
        error = source.path + QStringLiteral(": ") + error;
        return false;
    }
    return true;
}

QStringList reconstructionFiles(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return {info.absoluteFilePath()};
    const QDir folder(path);
    QStringList files;
    // Has to prefer binary just as readReconstruction does, or changes would be looked for in the
    // wrong files. With neither form complete, the text names are returned whether or not they
    // exist.
    const auto &names = allPresent(folder, binaryNames) ? binaryNames : textNames;
    for (const char *name : names)
        files << QFileInfo(folder.filePath(QLatin1String(name))).absoluteFilePath();
    return files;
}
