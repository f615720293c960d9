#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

class Store;

// A profile as something that waits for the user (the presence prompt, a question) found it
// when it began: its project, its name, the names listed beside it and a fingerprint of its
// stored text. Once the answer is in, it tells what became of that profile meanwhile, so that
// the answer is acted on for it and never for another profile that took its name.
class AwaitedProfile
{
public:
    enum class Fate
    {
        same,     // still under its name (its text may have been edited elsewhere)
        renamed,  // the same text under a name that is new since, one name gone
        deleted,  // the name, or the project, is gone and no new name holds the text
        replaced, // the name is listed still, but most likely for another profile now
    };

    struct Outcome
    {
        Fate fate = Fate::same;
        QString newName; // when renamed
        bool projectGone = false;
    };

    // None when the profile is not listed or its text cannot be read: nothing to follow then.
    static std::optional<AwaitedProfile> take(Store& store, const QUuid& projectId,
                                              const QString& profile);

    Outcome now(Store& store) const;
    const QString& name() const { return m_name; }

private:
    AwaitedProfile(const QUuid& projectId, const QString& name, const QStringList& names,
                   const QByteArray& fingerprint);

    QUuid m_projectId;
    QString m_name;
    QStringList m_names;
    QByteArray m_fingerprint;
};
