// The network open dialog driven as a user drives it: addresses typed or
// picked from the history, Ok and Cancel clicked, the warning answered; and
// the history as the settings store keeps it.
#include "ModalAnswer.h"
#include "TestRegistry.h"

#include <shell/NetOpenDialog.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

// The key the dialog itself must use: tests seed and read the history under it directly, so a
// dialog keeping its list elsewhere would show nothing of what store wrote.
const QString historyKey = QStringLiteral("netopen/history");

// Looks the combo box up by its object name, so the dialog has to keep the name m_path. The
// callers use the result without a null check.
QComboBox *addressBox(NetOpenDialog &dialog) { return dialog.findChild<QComboBox *>("m_path"); }

// Reads the history straight from the settings, past the dialog, so a test sees what a later run
// would find. A missing key gives an invalid QVariant, whose list is empty.
QStringList storedHistory()
{
    QStringList addresses;
    // toList returns its list by value, and the loop keeps that list alive; the temporary
    // QSettings may end before the first pass.
    for (const QVariant &address : QSettings().value(historyKey).toList())
        addresses << address.toString();
    return addresses;
}

// Seeds the history in the shape storedHistory reads back, a list of string variants, newest
// first. Call it before the dialog is shown. An empty list still sets the key.
void store(const QStringList &addresses)
{
    QVariantList list;
    for (const QString &address : addresses)
        list << address;
    QSettings().setValue(historyKey, list);
}

// The entries of the drop-down list from top to bottom; the text in the edit field is not among
// them.
QStringList shownHistory(NetOpenDialog &dialog)
{
    QStringList items;
    for (int i = 0; i < addressBox(dialog)->count(); ++i)
        items << addressBox(dialog)->itemText(i);
    return items;
}

void typeAddress(NetOpenDialog &dialog, const QString &address)
{
    QLineEdit *edit = addressBox(dialog)->lineEdit();
    edit->selectAll();
    // Shown with a history, the dialog offers an address in the field already, and typed keys
    // would be added to it. Clearing first also makes an empty address mean an empty field, since
    // keyClicks then sends nothing.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, address);
}

void click(NetOpenDialog &dialog, const char *button)
{
    // The click is delivered before mouseClick returns, so a message box that Ok opens runs inside
    // this call. Whatever is to answer it must be set up beforehand.
    QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
}

// Makes set0 to set(count-1), with set0 standing for the newest. A shorter list is thus the longer
// one without its oldest entries: numbered(19) is numbered(20) less set19.
QStringList numbered(int count)
{
    QStringList addresses;
    for (int i = 0; i < count; ++i)
        addresses << QStringLiteral("http://host/set%1/index.qdx").arg(i);
    return addresses;
}

}

// Each test that needs a history seeds the settings store, shows a dialog on it and drives the
// widgets. It then compares what left the dialog: the urlChosen signal, the dialog result and the
// stored list.
class tst_NetOpenDialog : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row, so no row inherits
    // the history an earlier one saved.
    void init() { QSettings().remove(historyKey); }
    void cleanupTestCase() { QSettings().remove(historyKey); }

    void form()
    {
        QWidget window;
        NetOpenDialog dialog(&window);
        QCOMPARE(dialog.parentWidget(), &window);
        QVERIFY(dialog.isModal());
        QCOMPARE(dialog.windowTitle(), QString("Open from network"));
        QVERIFY(addressBox(dialog)->isEditable());
        QCOMPARE(dialog.findChild<QPushButton *>("m_cancel")->text(), QString("&Cancel"));
        auto *ok = dialog.findChild<QPushButton *>("m_ok");
        QCOMPARE(ok->text(), QString("&Ok"));
        QVERIFY(ok->isDefault());
        // Strong focus means the button can be reached with Tab as well as by a click.
        QCOMPARE(ok->focusPolicy(), Qt::StrongFocus);
    }

    void acceptedAddress_data()
    {
        // Stored is the history before the dialog opens, typed the user's text, opened the address
        // urlChosen must carry, and history the list expected afterwards. In every row the opened
        // address heads that list, in its completed form and not as typed.
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QStringList>("history");

        const QStringList three = {"http://a/1.qdx", "http://b/2.qdx", "http://c/3.qdx"};
        QTest::newRow("first address") << QStringList() << "http://a/1.qdx" << "http://a/1.qdx"
                                       << QStringList{"http://a/1.qdx"};
        // The address moves from second to first place without being doubled: a, b, c becomes b,
        // a, c, still three entries.
        QTest::newRow("known address moves to the front")
            << three << "http://b/2.qdx" << "http://b/2.qdx"
            << QStringList{"http://b/2.qdx", "http://a/1.qdx", "http://c/3.qdx"};
        QTest::newRow("newest is already first") << three << "http://a/1.qdx" << "http://a/1.qdx" << three;
        // The list is full at 20. The new address goes in front and set19, the last, falls out,
        // which leaves 1 + 19 = 20.
        QTest::newRow("21st address drops the oldest")
            << numbered(20) << "http://new/index.qdx" << "http://new/index.qdx"
            << QStringList{"http://new/index.qdx"} + numbered(19);
        QTest::newRow("no scheme") << QStringList() << "host/set/index.qdx" << "http://host/set/index.qdx"
                                   << QStringList{"http://host/set/index.qdx"};
        QTest::newRow("no scheme, address and port")
            << QStringList() << "127.0.0.1:8765/site.qdx" << "http://127.0.0.1:8765/site.qdx"
            << QStringList{"http://127.0.0.1:8765/site.qdx"};
        // By URL syntax alone "localhost:" could be a scheme with "8765/site.qdx" as its path. It
        // has to be taken as host and port all the same.
        QTest::newRow("no scheme, host name and port")
            << QStringList() << "localhost:8765/site.qdx" << "http://localhost:8765/site.qdx"
            << QStringList{"http://localhost:8765/site.qdx"};
        QTest::newRow("https kept as typed") << QStringList() << "https://host/set/index.qdx"
                                             << "https://host/set/index.qdx"
                                             << QStringList{"https://host/set/index.qdx"};
        QTest::newRow("scheme in capitals") << QStringList() << "HTTP://h/x.qdx" << "http://h/x.qdx"
                                            << QStringList{"http://h/x.qdx"};
        // Only the scheme is brought to lower case; the capitals in /Path/X.qdx must survive, as
        // paths can be case-sensitive.
        QTest::newRow("https in mixed case") << QStringList() << "HttpS://h/Path/X.qdx" << "https://h/Path/X.qdx"
                                             << QStringList{"https://h/Path/X.qdx"};
        QTest::newRow("host and port without scheme") << QStringList() << "h:8080/x.qdx" << "http://h:8080/x.qdx"
                                                      << QStringList{"http://h:8080/x.qdx"};
        // Addresses that differ only in the scheme are two entries, so the https one must not
        // replace its http twin.
        QTest::newRow("https next to its http twin")
            << QStringList{"http://host/i.qdx"} << "https://host/i.qdx" << "https://host/i.qdx"
            << QStringList{"https://host/i.qdx", "http://host/i.qdx"};
    }

    void acceptedAddress()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        QFETCH(QStringList, history);
        store(stored);
        QWidget window;
        NetOpenDialog dialog(&window);
        QSignalSpy chosen(&dialog, &NetOpenDialog::urlChosen);
        dialog.show();
        // Checked before Ok is clicked, so that the Accepted found later can only come from this
        // click.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        typeAddress(dialog, typed);
        QString refused;
        {
            // A refusal would wait for an answer; answered, it fails the row at once.
            ModalAnswer answer(QMessageBox::staticMetaObject, [&](QWidget *box) {
                refused = static_cast<QMessageBox *>(box)->text();
                static_cast<QMessageBox *>(box)->accept();
            });
            click(dialog, "m_ok");
        }
        // Stays empty unless a warning came up; if one did, the comparison prints its text as the
        // reason of the failure.
        QCOMPARE(refused, QString());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), opened);
        QVERIFY(dialog.isHidden());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(storedHistory(), history);
        // The longest row expects 20 entries, so a limit lowered below that fails here too.
        QVERIFY(history.size() <= NetOpenDialog::historyLength);

        // Shown again, the history is listed newest first and offered.
        dialog.show();
        // The same dialog object is used again, and its earlier Accepted must be gone by then, or
        // a second Cancel could pass for Ok.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(shownHistory(dialog), history);
        QCOMPARE(addressBox(dialog)->currentText(), opened);
    }

    void pickedFromHistory()
    {
        store({"http://a/1.qdx", "https://b/2.qdx"});
        QWidget window;
        NetOpenDialog dialog(&window);
        QSignalSpy chosen(&dialog, &NetOpenDialog::urlChosen);
        dialog.show();
        QCOMPARE(shownHistory(dialog), (QStringList{"http://a/1.qdx", "https://b/2.qdx"}));
        QComboBox *box = addressBox(dialog);
        box->setFocus();
        // Down goes from the first entry to the second, so this also relies on the newest address
        // being the current one after the show.
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentText(), QString("https://b/2.qdx"));
        click(dialog, "m_ok");
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QString("https://b/2.qdx"));
        // Picking an entry counts as using it: the second address is now first, just as if it had
        // been typed.
        QCOMPARE(storedHistory(), (QStringList{"https://b/2.qdx", "http://a/1.qdx"}));
    }

    // Addresses that cannot be opened: the warning, the dialog stays open and
    // nothing is remembered.
    void invalidAddressWarns_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("warning");
        // The warnings are written as window title, colon, text, the way the answering code below
        // joins them, so one column checks both.
        const QString invalid = QStringLiteral("Wrong url: The specified url is not valid");
        QTest::newRow("empty") << "" << invalid;
        // The bracket opens an IPv6 address that is never closed, so no host can be read from it.
        // The next row makes sure that a missing scheme does not hide this.
        QTest::newRow("unclosed host") << "http://[1::2/index.qdx" << invalid;
        QTest::newRow("unclosed host, no scheme") << "[1::2:8765/index.qdx" << invalid;
        QTest::newRow("ftp") << "ftp://h/x.qdx" << "Wrong url: Only http:// and https:// addresses can be opened, not ftp://";
        // The message quotes the scheme as the user typed it, although schemes are compared
        // without regard to case.
        QTest::newRow("FTP in capitals")
            << "FTP://h/x.qdx" << "Wrong url: Only http:// and https:// addresses can be opened, not FTP://";
        QTest::newRow("file") << "file:///data/x.qdx"
                              << "Wrong url: Only http:// and https:// addresses can be opened, not file://";
    }

    void invalidAddressWarns()
    {
        QFETCH(QString, typed);
        QFETCH(QString, warning);
        store({"http://a/1.qdx"});
        QWidget window;
        NetOpenDialog dialog(&window);
        QSignalSpy chosen(&dialog, &NetOpenDialog::urlChosen);
        dialog.show();
        typeAddress(dialog, typed);

        QString shown;
        // Title, text and parent are copied out while the box exists; after the click the box
        // itself may be gone.
        QWidget *parent = nullptr;
        ModalAnswer answer(QMessageBox::staticMetaObject, [&](QWidget *widget) {
            auto *box = static_cast<QMessageBox *>(widget);
            shown = box->windowTitle() + ": " + box->text();
            parent = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
        });
        click(dialog, "m_ok");
        // Makes sure a box did come up, so the comparisons below are about a real warning.
        QVERIFY(answer.answered());
        QCOMPARE(shown, warning);
        QCOMPARE(parent, &dialog);
        QVERIFY(dialog.isVisible());
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(storedHistory(), QStringList{"http://a/1.qdx"});
    }

    void cancelChangesNothing()
    {
        store({"http://a/1.qdx"});
        QWidget window;
        NetOpenDialog dialog(&window);
        QSignalSpy chosen(&dialog, &NetOpenDialog::urlChosen);
        dialog.show();
        // Differs from the stored address, so a Cancel that remembered it would show up in both
        // lists checked below.
        typeAddress(dialog, "http://other/index.qdx");
        click(dialog, "m_cancel");
        QVERIFY(dialog.isHidden());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(chosen.count(), 0);
        QCOMPARE(storedHistory(), QStringList{"http://a/1.qdx"});
        dialog.show();
        QCOMPARE(shownHistory(dialog), QStringList{"http://a/1.qdx"});
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in this .cpp file
// and not in a header.
TORVEX_REGISTER_TEST(tst_NetOpenDialog);
#include "tst_NetOpenDialog.moc"
