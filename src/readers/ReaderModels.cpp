/*
 * Sends a text and its environment to the model of the chosen reader, then boils the entries that
 * come back down to final variables. Both summaries replay the entries in order, so the last value
 * or printed outcome of a key decides, and no key lands in both.
 */
#include "ReaderModels.h"

#include "DirenvModel.h"
#include "NodeDotenvModel.h"
#include "NodeEnvFileModel.h"
#include "PythonDotenvModel.h"
#include "ShellModel.h"

namespace DotEnv {

QHash<QString, QString> Reading::values() const
{
    QHash<QString, QString> variables;
    if (failed) {
        return variables;
    }
    // Ignored and error entries change nothing here: A=1 followed by an ignored A still gives A=1,
    // so a model whose reader drops the earlier value must mark that entry itself, as
    // PythonDotenvModel does.
    for (const ReadEntry& entry : entries) {
        if (entry.outcome == ReadOutcome::value) {
            variables.insert(entry.key, entry.value);
        } else if (entry.outcome == ReadOutcome::printed) {
            variables.remove(entry.key);
        }
    }
    return variables;
}

QSet<QString> Reading::printedKeys() const
{
    QSet<QString> keys;
    if (failed) {
        return keys;
    }
    // The mirror of values(): A printed and then set leaves A out here and in there. Change both
    // loops together.
    for (const ReadEntry& entry : entries) {
        if (entry.outcome == ReadOutcome::printed) {
            keys.insert(entry.key);
        } else if (entry.outcome == ReadOutcome::value) {
            keys.remove(entry.key);
        }
    }
    return keys;
}

namespace ReaderModels {

QString name(Reader reader)
{
    switch (reader) {
    case Reader::pythonDotenv:
        return QStringLiteral("python-dotenv");
    case Reader::nodeDotenv:
        return QStringLiteral("node-dotenv");
    case Reader::nodeEnvFile:
        return QStringLiteral("node --env-file");
    case Reader::direnv:
        return QStringLiteral("direnv");
    case Reader::sh:
        return QStringLiteral("sh");
    }
    // Reached only by a number outside the enumerators; without a default label, compilers can
    // warn of an unhandled reader.
    return {};
}

Reading read(Reader reader, QStringView text, const Environment& environment)
{
    switch (reader) {
    case Reader::pythonDotenv:
        return PythonDotenvModel::read(text, environment);
    case Reader::nodeDotenv:
        return NodeDotenvModel::read(text, environment);
    case Reader::nodeEnvFile:
        return NodeEnvFileModel::read(text, environment);
    case Reader::direnv:
        return DirenvModel::read(text, environment);
    case Reader::sh:
        return ShellModel::read(text, environment);
    }
    return {};
}

} // namespace ReaderModels
} // namespace DotEnv
