/*
 * Updates a variable under its first spelling, found by exact, then canonical, then recorded form.
 */
#include "KeyTable.h"

#include "TextRules.h"

namespace DotEnv {

void KeyTable::insert(QStringView key, QStringView value)
{
    // While every key is spelled canonically, equivalent keys are identical keys.
    if (m_spellings.isEmpty() && TextRules::isTriviallyCanonical(key)) {
        m_variables[key.toString()] = value.toString();
        return;
    }
    const QString spelling = key.toString();
    const QString canonicalKey = TextRules::canonical(spelling);
    if (QString* existing = findValue(spelling, canonicalKey)) {
        *existing = value.toString();
        return;
    }
    if (canonicalKey != spelling) {
        // Ends the shortcut above for good: a later canonical key may now match this one, and only
        // this entry leads to it.
        m_spellings.insert(canonicalKey, spelling);
    }
    m_variables.insert(spelling, value.toString());
}

// Null if no equivalent key is stored; the pointer holds only until m_variables next changes.
QString* KeyTable::findValue(const QString& key, const QString& canonicalKey)
{
    auto found = m_variables.find(key);
    // A canonical first spelling has no m_spellings entry, so it must be looked up directly.
    if (found == m_variables.end() && canonicalKey != key) {
        found = m_variables.find(canonicalKey);
    }
    if (found == m_variables.end() && !m_spellings.isEmpty()) {
        const auto spelling = m_spellings.constFind(canonicalKey);
        if (spelling != m_spellings.constEnd()) {
            found = m_variables.find(*spelling);
        }
    }
    return found == m_variables.end() ? nullptr : &found.value();
}

} // namespace DotEnv
