#include "EditorQuestions.h"

#include "ActionQuestions.h"
#include "Alert.h"

#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {

using ActionQuestions::quotedName;

// Why a question's answer was not acted on.
QString changedWhileAsked(const QString& profile, bool gone)
{
    return gone ? quotedName(profile) + u" was renamed or deleted elsewhere while you were asked."_s
                : quotedName(profile) + u" was changed elsewhere while you were asked: it may be "
                                        u"another profile now."_s;
}

} // namespace

namespace EditorQuestions {

QMessageBox* nothingDeleted(const QString& profile, bool gone, QWidget* parent)
{
    return Alert::make(u"nothingDeletedAlert"_s, QMessageBox::Information, u"Nothing was deleted"_s,
                       changedWhileAsked(profile, gone),
                       {{u"OK"_s, QMessageBox::AcceptRole, u"okButton"_s}}, parent);
}

QMessageBox* nothingRenamed(const QString& profile, bool gone, QWidget* parent)
{
    return Alert::make(u"nothingRenamedAlert"_s, QMessageBox::Information, u"Nothing was renamed"_s,
                       changedWhileAsked(profile, gone),
                       {{u"OK"_s, QMessageBox::AcceptRole, u"okButton"_s}}, parent);
}

} // namespace EditorQuestions
