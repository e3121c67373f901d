#include "TestRegistry.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

namespace {

// TORVEX_TEST_CLASSES (comma-separated class names) runs only those classes, so
// that a build such as the thread-sanitized one can take the threaded ones alone.
bool selected(const QObject &test)
{
    const QByteArray only = qgetenv("TORVEX_TEST_CLASSES");
    return only.isEmpty() || only.split(',').contains(test.metaObject()->className());
}

}

int main(int argc, char **argv)
{
    // No test may read or write the user's real settings store.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    int failures = 0;
    for (const auto &make : TestRegistry::all()) {
        std::unique_ptr<QObject> test = make();
        if (selected(*test))
            failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
