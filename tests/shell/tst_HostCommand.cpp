// A host command line taken apart into the command word, its argument word,
// the rest of the line and the words after the command.
#include "TestRegistry.h"

#include <shell/HostCommand.h>

#include <QTest>

// Feeds command lines to HostCommand::parse and compares the parts it returns. The line is cut at
// blanks and tabs and at no other white space. The same text after the command comes back in
// several forms: its first word, the raw rest, the list of words, and a path with the outer blanks
// removed. The first tests cover the words and the raw rest, the second ones the path.
class tst_HostCommand : public QObject {
    Q_OBJECT

private slots:
    void words_data();
    void words();
    void path_data();
    void path();
};

void tst_HostCommand::words_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("path") << "LOAD /data/site.qdx" << "LOAD" << "/data/site.qdx" << "/data/site.qdx"
                          << QStringList{"/data/site.qdx"};
    // Without an argument, argument repeats the command word while rest and arguments are empty.
    // An argument equal to the command is thus no proof that one was given; the empty list is the
    // sign to look at.
    QTest::newRow("no path: the command stands in") << "LOAD" << "LOAD" << "LOAD" << "" << QStringList();
    QTest::newRow("trailing blanks") << "RELOAD_IMAGES   " << "RELOAD_IMAGES" << "RELOAD_IMAGES" << ""
                                     << QStringList();
    QTest::newRow("later words ignored") << "LOAD  a.qdx b.qdx" << "LOAD" << "a.qdx" << "a.qdx b.qdx"
                                         << QStringList{"a.qdx", "b.qdx"};
    QTest::newRow("rest of the line") << "GO_TO_GEO_POSITION  8.9366 38.96" << "GO_TO_GEO_POSITION" << "8.9366"
                                       << "8.9366 38.96" << QStringList{"8.9366", "38.96"};
    // The rest starts at the first argument and is otherwise untouched: the two inner blanks and
    // the trailing blank and tab stay, while the word list has no trace of them.
    QTest::newRow("words and trailing blanks") << "FIND_PHOTOS 10  20 \t" << "FIND_PHOTOS" << "10" << "10  20 \t"
                                               << QStringList{"10", "20"};
    QTest::newRow("lower case kept") << "load x" << "load" << "x" << "x" << QStringList{"x"};
    // Leading blanks and tabs are skipped, so the command need not start the line.
    QTest::newRow("tabs separate") << "\t LOAD\t/a.qdx\tb" << "LOAD" << "/a.qdx" << "/a.qdx\tb"
                                   << QStringList{"/a.qdx", "b"};
    QTest::newRow("non-ASCII path") << QString::fromUtf8("LOAD /data/città/sample.qdx") << "LOAD"
                                    << QString::fromUtf8("/data/città/sample.qdx")
                                    << QString::fromUtf8("/data/città/sample.qdx")
                                    << QStringList{QString::fromUtf8("/data/città/sample.qdx")};
    // Other white space belongs to the word it is in.
    QTest::newRow("no-break space") << QString::fromUtf8("LOAD /a\u00a0b.qdx c") << "LOAD"
                                    << QString::fromUtf8("/a\u00a0b.qdx") << QString::fromUtf8("/a\u00a0b.qdx c")
                                    << QStringList{QString::fromUtf8("/a\u00a0b.qdx"), "c"};
    const QString nextLine = QString::fromUtf8("/a\u0085b.qdx");
    QTest::newRow("next line") << "LOAD " + nextLine << "LOAD" << nextLine << nextLine << QStringList{nextLine};
    // Vertical tab and form feed do not separate either. The whole line is one word, so it is the
    // command, and argument falls back to it.
    QTest::newRow("other control white space") << "LOAD\v/a\fb.qdx" << "LOAD\v/a\fb.qdx" << "LOAD\v/a\fb.qdx" << ""
                                               << QStringList();
}

void tst_HostCommand::words()
{
    QFETCH(QString, line);
    QFETCH(QString, command);
    QFETCH(QString, argument);
    QFETCH(QString, rest);
    QFETCH(QStringList, arguments);
    const HostCommand parsed = HostCommand::parse(line);
    QCOMPARE(parsed.command, command);
    QCOMPARE(parsed.argument, argument);
    QCOMPARE(parsed.rest, rest);
    QCOMPARE(parsed.arguments, arguments);
}

// The path of LOAD is the rest of the line: folders may have blanks in their
// names. The blanks around it are not part of it.
void tst_HostCommand::path_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("path");
    QTest::newRow("one word") << "LOAD /data/site.qdx" << "/data/site.qdx";
    QTest::newRow("folder with a blank") << "LOAD /data/Survey 2024/site.qdx" << "/data/Survey 2024/site.qdx";
    QTest::newRow("blanks in a row") << "LOAD /a  b/c d.qdx" << "/a  b/c d.qdx";
    // Blanks and tabs go at both ends, and the one inside the folder name stays. The field rest
    // would keep the trailing ones.
    QTest::newRow("trailing blanks and tabs") << "LOAD \t/data/Survey 2024/site.qdx \t " << "/data/Survey 2024/site.qdx";
    // The path is taken literally: %20 is not decoded.
    QTest::newRow("URL") << "LOAD https://h/Survey%202024/site.qdx" << "https://h/Survey%202024/site.qdx";
    QTest::newRow("no path: the command stands in") << "LOAD" << "LOAD";
    // Once trimmed, nothing is left, so path falls back to the command word just as if the line
    // had ended there.
    QTest::newRow("only blanks: the command stands in") << "LOAD  \t " << "LOAD";
    // Rules out QString::trimmed for the ends, as it would also remove the trailing no-break
    // space, which belongs to the name.
    QTest::newRow("no-break space kept") << QString::fromUtf8("LOAD /a b\u00a0") << QString::fromUtf8("/a b\u00a0");
}

void tst_HostCommand::path()
{
    QFETCH(QString, line);
    QFETCH(QString, path);
    QCOMPARE(HostCommand::parse(line).path, path);
}

TORVEX_REGISTER_TEST(tst_HostCommand);

#include "tst_HostCommand.moc"
