#pragma once
// Turns a reconstruction and its photographs into a dataset folder: the
// photographs the viewer can project, their thumbnails, the model as a
// compressed Tessary file, dataset.qdx and the manifest that lets a second
// run reuse what is up to date. Nothing is written outside the output folder.
#include "BuildManifest.h"
#include "BuildOptions.h"
#include "DatasetFrame.h"
#include "PhotoJob.h"
#include "Progress.h"
#include "Reconstruction.h"

#include <korm/Shot.h>

#include <QStringList>
#include <QTextStream>

#include <optional>
#include <vector>

// Exit statuses: everything made, stopped, or made without some photographs.
enum class BuildStatus { Done = 0, Failed = 1, PhotosSkipped = 2 };

struct BuildSummary {
    QString reconstructionKind;
    int images = 0, points = 0;
    int registered = 0, undistorted = 0, withTime = 0, withGps = 0, reused = 0;
    QStringList skipped; // "name: reason"
    QString frame;
    QString model;
    QString earliest, latest;
};

class DatasetBuilder {
public:
    DatasetBuilder(const BuildOptions &options, Progress &progress);

    // On Failed, error holds the one line to print.
    BuildStatus run(QString &error);

    const BuildSummary &summary() const { return m_summary; }
    // The summary as printed on standard output.
    QString summaryText() const;

private:
    struct Photo {
        const ReconImage *image = nullptr;
        PhotoTask task;
        PhotoEntry entry;     // as the manifest will hold it
        bool reused = false;
        PhotoResult result;
        korm::Shotd shot;
        double depth = 1;
    };

    bool prepareOutput(QString &error);
    bool readInput(QString &error);
    bool checkCameras(QString &error) const;
    void planPhotos();
    void runPhotos();
    void placePhotos(const DatasetFrame &frame);
    bool buildModel(const DatasetFrame &frame, QString &error);
    bool writeIndex(const DatasetFrame &frame, QString &error);
    QString outputPath(const QString &relative) const;

    BuildOptions m_options;
    Progress &m_progress;
    QString m_outdir;
    BuildManifest m_previous, m_manifest;
    Reconstruction m_reconstruction;
    std::vector<Photo> m_photos;
    BuildSummary m_summary;
    QString m_modelFile;
};
