#include "NetOpenDialog.h"

#include "ui_NetOpenDialog.h"

#include <HttpRequest.h>

#include <QMessageBox>
#include <QSettings>
#include <QUrl>

#include <algorithm>

namespace {

const QString historyKey = QStringLiteral("netopen/history");

}

NetOpenDialog::NetOpenDialog(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::netopen>())
{
    ui->setupUi(this);
    setModal(true);
    loadHistory();
}

NetOpenDialog::~NetOpenDialog() = default;

void NetOpenDialog::loadHistory()
{
    history.clear();
    ui->m_path->clear();
    history = QSettings().value(historyKey).toList();
    for (const QVariant &address : std::as_const(history))
        ui->m_path->addItem(address.toString());
}

void NetOpenDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    setResult(QDialog::Rejected);
    loadHistory();
}

void NetOpenDialog::on_m_path_editTextChanged(const QString &text)
{
    path = text;
}

void NetOpenDialog::on_m_cancel_clicked(bool)
{
    hide();
}

// An address without a scheme is taken as http; http and https addresses
// are read in any letter case and kept with the scheme in lower case, as the
// readers compare it. Any other scheme is refused and not remembered.
void NetOpenDialog::on_m_ok_clicked(bool)
{
    // Checked as the http address it becomes: in "host:port/..." the host is no scheme.
    const bool schemeless = !path.isEmpty() && !path.contains(QLatin1String("://"));
    if (!QUrl(schemeless ? QLatin1String("http://") + path : path, QUrl::TolerantMode).isValid()) {
        QMessageBox::warning(this, tr("Wrong url"), tr("The specified url is not valid"));
        return;
    }
    const qsizetype schemeEnd = path.indexOf(QLatin1String("://"));
    const QString scheme = schemeEnd > 0 ? path.left(schemeEnd) : QString();
    const bool named = !scheme.isEmpty() && QUrl(scheme + QLatin1String("://h")).scheme() == scheme.toLower();
    if (!named) {
        path.prepend(QLatin1String("http://"));
    } else if (tessary::isHttpUrl(path, Qt::CaseInsensitive)) {
        path.replace(0, schemeEnd, scheme.toLower());
    } else {
        QMessageBox::warning(this, tr("Wrong url"),
                             tr("Only http:// and https:// addresses can be opened, not %1://").arg(scheme));
        return;
    }
    remember();
    setResult(QDialog::Accepted);
    hide();
    emit urlChosen(path);
}

void NetOpenDialog::remember()
{
    const auto same = std::find_if(history.begin(), history.end(),
                                   [this](const QVariant &address) { return address.toString() == path; });
    if (same != history.end())
        history.erase(same);
    history.prepend(path);
    if (history.size() > historyLength)
        history.removeLast();
    QSettings().setValue(historyKey, history);
}
