/*
 * Draws a tinted, rounded box whose words and buttons depend on which of two situations it is told
 * of. All buttons are built once in the constructor; showDeleted() and showChanged() each set the
 * visibility of every one, so either can follow the other without a reset. A click leaves as
 * chosen() with the button's Choice and does not hide the banner, which is left to whoever handles
 * the signal.
 */
#include "ElsewhereBanner.h"

#include "DisplayName.h"
#include "InterfaceStyle.h"
#include "PaletteTone.h"
#include "Spacing.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A free function has no tr() of its own, so it names the class as the context to keep this string
// with the banner's others. The quotation marks are translated, as languages differ in them.
QString quotedProfile(const QString& profile)
{
    return QCoreApplication::translate("ElsewhereBanner", "\u201C%1\u201D")
        .arg(DisplayName::oneLine(profile));
}

// The widget goes unused; the parameter is there to fit the function type keepSymbol() takes.
QColor warningOrange(const QWidget*)
{
    return InterfaceStyle::orange();
}

} // namespace

ElsewhereBanner::ElsewhereBanner(QWidget* parent) : QFrame(parent)
{
    setObjectName(u"elsewhereBanner"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Spacing::wide, Spacing::roomy, Spacing::wide, Spacing::roomy);
    row->setSpacing(Spacing::roomy);
    m_symbol = new QLabel;
    m_symbol->setFixedSize(18, 18);
    PaletteTone::keepSymbol(m_symbol, u"exclamationmark.triangle.fill", 14, warningOrange);
    row->addWidget(m_symbol, 0, Qt::AlignTop);

    auto* words = new QVBoxLayout;
    words->setSpacing(Spacing::hairline);
    // Title and detail are made empty and get their words only when one of the show methods runs.
    m_title =
        PaletteTone::label({}, InterfaceStyle::font(13, QFont::DemiBold), InterfaceStyle::primary);
    m_title->setObjectName(u"elsewhereTitle"_s);
    m_title->setWordWrap(true);
    words->addWidget(m_title);
    m_detail = PaletteTone::label({}, InterfaceStyle::font(11), InterfaceStyle::secondary);
    m_detail->setObjectName(u"elsewhereDetail"_s);
    m_detail->setWordWrap(true);
    words->addWidget(m_detail);
    row->addLayout(words, 1);
    // Under the words, not beside them: beside them the buttons leave the words too narrow a
    // column at the window's smallest width, and the detail is cut off.
    auto* choices = new QHBoxLayout;
    choices->setContentsMargins(0, Spacing::close, 0, 0);
    choices->addStretch(1);
    words->addLayout(choices);

    m_keepAsNew =
        addChoice(tr("Keep as New Profile\u2026"), u"keepAsNewButton"_s, Choice::keepAsNew);
    m_keepMine = addChoice(tr("Keep Mine"), u"keepMineButton"_s, Choice::keepMine);
    m_keepTheirs = addChoice(tr("Keep Theirs"), u"keepTheirsButton"_s, Choice::keepTheirs);
    m_compare = addChoice(tr("Compare\u2026"), u"compareElsewhereButton"_s, Choice::compare);
    m_discard = addChoice(tr("Discard My Text"), u"discardTextButton"_s, Choice::discard);
    for (QPushButton* button : {m_keepAsNew, m_keepMine, m_keepTheirs, m_compare, m_discard}) {
        // The order here is the order from left to right: a deleted profile shows Keep as New
        // Profile and Discard, a changed one Keep Mine, Keep Theirs and Compare. The buttons had
        // no parent so far; as the layout already belongs to the banner, adding them makes them
        // its children.
        choices->addWidget(button);
    }
    // Hidden explicitly, as a child widget would otherwise appear together with its parent before
    // there is anything to tell.
    hide();
}

QPushButton* ElsewhereBanner::addChoice(const QString& text, const QString& objectName,
                                        Choice choice)
{
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    // Each button's lambda holds its own copy of the choice, so one signal serves them all.
    connect(button, &QPushButton::clicked, this, [this, choice] { Q_EMIT chosen(choice); });
    return button;
}

// With the project gone there is nowhere to store a new profile, so only discarding is offered and
// the detail tells the user to copy the text first.
void ElsewhereBanner::showDeleted(const QString& profile, bool projectGone)
{
    m_title->setText(tr("%1 was deleted elsewhere").arg(quotedProfile(profile)));
    m_detail->setText(projectGone ? tr("Its project was removed too. Your text is still here: "
                                       "copy what you need, then discard it.")
                                  : tr("Your text is still here. Keep it as a new profile, or "
                                       "discard it."));
    m_keepAsNew->setVisible(!projectGone);
    m_discard->setVisible(true);
    m_keepMine->setVisible(false);
    m_keepTheirs->setVisible(false);
    m_compare->setVisible(false);
    show();
}

void ElsewhereBanner::showChanged(const QString& profile)
{
    m_title->setText(tr("%1 was changed elsewhere").arg(quotedProfile(profile)));
    m_detail->setText(tr("Your text isn't saved. Keep yours to save it over that change, or keep "
                         "theirs to take the stored text; compare them first if you like."));
    m_keepAsNew->setVisible(false);
    m_discard->setVisible(false);
    m_keepMine->setVisible(true);
    m_keepTheirs->setVisible(true);
    m_compare->setVisible(true);
    show();
}

// Replaces the painting of QFrame altogether, so frame settings have no effect here. The orange is
// asked for at each paint and so is the current one.
void ElsewhereBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor orange = InterfaceStyle::orange();
    painter.setPen(QPen(InterfaceStyle::withOpacity(orange, 0.45), 1));
    painter.setBrush(InterfaceStyle::withOpacity(orange, 0.12));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
