// dataset-build: turns a reconstruction and its photographs into a dataset
// folder the viewer opens. Exit status 0 when everything was made, 1 when it
// stopped (one line on the error stream says why), 2 when photographs had to
// be skipped (listed in the summary).
#include "BuildOptions.h"
#include "DatasetBuilder.h"
#include "Progress.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // Image format plugins are found through the application object.
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    if (arguments.isEmpty() || arguments.contains(QLatin1String("--help"))) {
        std::fputs(qPrintable(usageText()), arguments.isEmpty() ? stderr : stdout);
        return arguments.isEmpty() ? 1 : 0;
    }
    BuildOptions options;
    QString error;
    if (!parseBuildOptions(arguments, options, error)) {
        std::fprintf(stderr, "dataset-build: %s (see --help)\n", qPrintable(error));
        return 1;
    }
    Progress progress(stderr);
    DatasetBuilder builder(options, progress);
    const BuildStatus status = builder.run(error);
    if (status == BuildStatus::Failed) {
        std::fprintf(stderr, "dataset-build: %s\n", qPrintable(error));
        return int(status);
    }
    std::fputs(qPrintable(builder.summaryText()), stdout);
    return int(status);
}
