#pragma once

#include "LoginItem.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// Launch at login as a desktop entry in the user's XDG autostart folder. Linux has no approval
// step, so Status::requiresApproval never occurs.
class XdgAutostartLoginItem : public LoginItem
{
public:
    // `configFolder` empty: the user's XDG config folder ($XDG_CONFIG_HOME, else ~/.config).
    explicit XdgAutostartLoginItem(QString executable, QString configFolder = {});

    Status status() const override;
    bool registerItem() override;
    bool unregisterItem() override;
    void openApprovalSettings() override;

    // <configFolder>/autostart/com.quorvel.app.desktop
    QString entryPath() const;

    // The Exec value, as written in the file, that starts `program` with no arguments.
    static QString execValue(const QString& program);

private:
    QString m_executable;
    QString m_entryPath;
};
