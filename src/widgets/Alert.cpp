/*
 * Builds message boxes from a list of buttons and turns the user's click into the object name of
 * the button clicked. make() gives each button its name; answer() opens the box through
 * awaitDialog(), reads that name back and schedules the box for deletion. A caller must not use a
 * box again after handing it to answer().
 */
#include "Alert.h"

#include "AwaitedDialog.h"
#include "WidgetsLog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace Alert {

QMessageBox* make(const QString& objectName, QMessageBox::Icon icon, const QString& text,
                  const QString& informativeText, const QList<Button>& buttons, QWidget* parent)
{
    auto* box = new QMessageBox(icon, QCoreApplication::translate("Alert", "Quorvel"), text,
                                QMessageBox::NoButton, parent);
    box->setObjectName(objectName);
    // Names of projects and profiles are shown as typed, never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(informativeText);
    // The label exists only after a non-empty informative text was set, so it is looked up after
    // that call and may be missing.
    if (auto* label = box->findChild<QLabel*>(u"qt_msgbox_informativelabel"_s)) {
        label->setTextFormat(Qt::PlainText);
    }
    if (parent) {
        box->setWindowModality(Qt::WindowModal);
    }
    for (const Button& button : buttons) {
        QPushButton* added = box->addButton(button.text, button.role);
        added->setObjectName(button.objectName);
        if (!box->defaultButton()) {
            box->setDefaultButton(added);
        }
    }
    return box;
}

QCoro::Task<QString> answer(QMessageBox* alert)
{
    // The box can be destroyed during the wait, which turns this pointer null; the name is copied
    // for the last log line.
    QPointer<QMessageBox> box = alert;
    const QString asked = alert->objectName();
    qCDebug(widgetsLog, "alert %s asks", qPrintable(asked));
    const std::optional<int> result = co_await awaitDialog(alert);
    QString chosen;
    if (result && box) {
        if (const QAbstractButton* clicked = box->clickedButton()) {
            chosen = clicked->objectName();
        }
    }
    if (box) {
        box->deleteLater();
    }
    qCDebug(widgetsLog, "alert %s answered: %s", qPrintable(asked),
            chosen.isEmpty() ? "no button" : qPrintable(chosen));
    co_return chosen;
}

} // namespace Alert
