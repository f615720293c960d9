#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QMessageBox>
#include <QString>

// The alerts of the interface: opened, never run in an event loop of their own, and awaited.
namespace Alert {

struct Button
{
    QString text;
    QMessageBox::ButtonRole role;
    QString objectName;
};

// An alert whose first button is the default. With a parent it is modal to the parent's window
// only; without one it stands alone, titled "Quorvel".
QMessageBox* make(const QString& objectName, QMessageBox::Icon icon, const QString& text,
                  const QString& informativeText, const QList<Button>& buttons,
                  QWidget* parent = nullptr);
// Opens the alert in front, waits for its answer and returns the object name of the button
// chosen, empty when it was closed otherwise or destroyed with its parent. The alert is deleted
// afterwards.
QCoro::Task<QString> answer(QMessageBox* alert);

} // namespace Alert
