/*
 * Sorts photographs into collections and checks that there are no more than two. groupKeys gives
 * one key per image, groupNames reduces these to the sorted distinct names, and checkGroups runs
 * both and lists the names in its error. photoMatches stands apart and tests a single image
 * against a name.
 */
#include "PhotoGroups.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

std::vector<QString> groupKeys(const Reconstruction &reconstruction, Grouping grouping)
{
    std::vector<QString> keys;
    keys.reserve(reconstruction.images.size());
    for (const ReconImage &image : reconstruction.images) {
        switch (grouping) {
        case Grouping::One:
            keys.push_back(QStringLiteral("photographs"));
            break;
        case Grouping::Folder: {
            // Everything before the last slash is the key: "a/b/c.jpg" falls into "a/b", and a
            // name without a folder into ".".
            const int slash = image.name.lastIndexOf(u'/');
            keys.push_back(slash < 0 ? QStringLiteral(".") : image.name.left(slash));
            break;
        }
        case Grouping::Camera:
            keys.push_back(QStringLiteral("camera %1").arg(image.camera));
            break;
        }
    }
    return keys;
}

std::vector<QString> groupNames(const std::vector<QString> &keys)
{
    std::vector<QString> names = keys;
    std::sort(names.begin(), names.end());
    // unique drops only neighbouring duplicates, so the sort has to come first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

bool checkGroups(const Reconstruction &reconstruction, Grouping grouping, QString &error)
{
    const std::vector<QString> names = groupNames(groupKeys(reconstruction, grouping));
    if (names.size() <= 2)
        return true;
    QStringList listed;
    for (const QString &name : names)
        listed << u'"' + name + u'"';
    error = QStringLiteral("the photographs fall into %1 collections, the viewer shows two at most: %2")
                .arg(names.size())
                .arg(listed.join(QStringLiteral(", ")));
    return false;
}

bool photoMatches(const ReconImage &image, const QString &name)
{
    // An empty name matches nothing. A bare file name can match images in several folders.
    return !name.isEmpty() && (image.name == name || QFileInfo(image.name).fileName() == name);
}
