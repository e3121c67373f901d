#pragma once
// Reads an NVM reconstruction into one Dataset per model, in file order, and
// writes each model's point cloud as soon as the model is complete.
#include "Dataset.h"
#include "PhotoLocator.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string_view>
#include <vector>

using PhotoLookup = std::function<Photo(const QString &name)>;
using ModelRead = std::function<void(const Dataset &)>;

// The text of an NVM file. argument is the NVM path as given: model i's cloud
// is argument + "_i.ply". Counts are believed only as far as the rest of the
// text can hold the lines they announce; lines missing at the end read as empty.
void parseNvm(std::string_view text, const QString &argument, const PhotoLookup &lookup,
              const ModelRead &modelRead, std::vector<Dataset> &datasets);

// Reads the file named path, looking its photographs up with photos and writing
// the clouds. False when the file cannot be opened; then nothing is written.
// Outputs that could not be written are appended to problems, photographs that
// could not be found or read to missingPhotos, one line each.
bool readNvm(const QString &path, const PhotoLocator &photos, std::vector<Dataset> &datasets, QStringList &problems,
             QStringList &missingPhotos);
