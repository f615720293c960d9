#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

// A turn at changing a stored value, taken before it is read and given back when this goes:
// writers in other processes wait for it, so none writes over a change it has not read.
class PreferenceLock
{
public:
    virtual ~PreferenceLock() = default;
};

// The per-user key-value store of an application identifier: a value is raw bytes under a key.
class PreferenceStore
{
public:
    virtual ~PreferenceStore() = default;

    // None when nothing is stored under the key, or it cannot be read.
    virtual std::optional<QByteArray> value(const QString& applicationId,
                                            const QString& key) const = 0;
    virtual bool setValue(const QString& applicationId, const QString& key,
                          const QByteArray& value) = 0;
    // Copies the stored value to a new place beside it that no later write reaches, named by the
    // label and the time; an earlier copy is never replaced, and one with the same bytes is
    // answered instead of a new one. Where the copy is, or none when nothing could be copied.
    virtual std::optional<QString> keepCopy(const QString& applicationId, const QString& key,
                                            const QString& label) = 0;
    // Waits for the turn at changing the value and holds it until the answer goes; none when the
    // turn could not be had. Values that only this process can reach need no turn, which is
    // what this answers unless a store is shared.
    virtual std::unique_ptr<PreferenceLock> lock(const QString& applicationId, const QString& key)
    {
        Q_UNUSED(applicationId);
        Q_UNUSED(key);
        return std::make_unique<PreferenceLock>();
    }
};
