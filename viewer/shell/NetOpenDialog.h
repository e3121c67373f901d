#pragma once
// Asks for the address of a dataset index on a web server and remembers the
// last addresses used, newest first, in the settings store. A modal dialog of
// the main window, hidden and shown again for the whole run.
#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace Ui {
class netopen;
}

class NetOpenDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int historyLength = 20;

    explicit NetOpenDialog(QWidget *parent = nullptr);
    ~NetOpenDialog() override;

signals:
    void urlChosen(QString url);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_m_ok_clicked(bool checked);
    void on_m_cancel_clicked(bool checked);
    void on_m_path_editTextChanged(const QString &text);

private:
    // The stored addresses, into the list and the combo box.
    void loadHistory();
    // Puts path first, once, within historyLength entries, and stores the list.
    void remember();

    std::unique_ptr<Ui::netopen> ui;
    QString path;
    QList<QVariant> history;
};
