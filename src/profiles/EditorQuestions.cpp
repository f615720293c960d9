/*
 * Builds the two messages that tell the user a confirmed delete or rename was not carried out,
 * because the profile changed while the question was open. Both share one explanation and differ
 * in title and object name. They only return the box, leaving it to the caller to show it and to
 * decide beforehand whether the profile is gone.
 */
#include "EditorQuestions.h"

#include "ActionQuestions.h"
#include "Alert.h"

#include <QCoreApplication>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {

using ActionQuestions::quotedName;

// Why a question's answer was not acted on.
QString changedWhileAsked(const QString& profile, bool gone)
{
    // Each case is a whole sentence, so a translation can place the name where its grammar needs
    // it; the quoted name goes in after translating.
    return (gone
                ? QCoreApplication::translate(
                      "EditorQuestions",
                      "%1 was renamed or deleted elsewhere while you were asked.")
                : QCoreApplication::translate(
                      "EditorQuestions", "%1 was changed elsewhere while you were asked: it may be "
                                         "another profile now."))
        .arg(quotedName(profile));
}

} // namespace

namespace EditorQuestions {

QMessageBox* nothingDeleted(const QString& profile, bool gone, QWidget* parent)
{
    return Alert::make(u"nothingDeletedAlert"_s, QMessageBox::Information,
                       QCoreApplication::translate("EditorQuestions", "Nothing was deleted"),
                       changedWhileAsked(profile, gone),
                       {{QCoreApplication::translate("EditorQuestions", "OK"),
                         QMessageBox::AcceptRole, u"okButton"_s}},
                       parent);
}

// Takes the profile's name as the question showed it, not the new name the user asked for, as the
// explanation is about that profile.
QMessageBox* nothingRenamed(const QString& profile, bool gone, QWidget* parent)
{
    return Alert::make(u"nothingRenamedAlert"_s, QMessageBox::Information,
                       QCoreApplication::translate("EditorQuestions", "Nothing was renamed"),
                       changedWhileAsked(profile, gone),
                       {{QCoreApplication::translate("EditorQuestions", "OK"),
                         QMessageBox::AcceptRole, u"okButton"_s}},
                       parent);
}

} // namespace EditorQuestions
