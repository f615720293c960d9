#pragma once

#include "ReaderModels.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// The real programs behind the reader models, each run by a small script in tests/readers/ over
// a batch of files in a fixed environment. A script prints one JSON line per file:
// {"failed": bool, "values": {name: value}} with the variables that file set.
namespace RealReaders {

using DotEnv::ReaderModels::Reader;

// What the programs and the models see as the process environment.
inline const DotEnv::Environment& environment()
{
    static const DotEnv::Environment variables{
        {QStringLiteral("PATH"), QStringLiteral("/nonexistent")},
        {QStringLiteral("HOME"), QStringLiteral("/home/reader")},
        {QStringLiteral("DEFINED"), QStringLiteral("defined")},
        {QStringLiteral("LANG"), QStringLiteral("C.UTF-8")}};
    return variables;
}

// A runner exits with this status, and says why on stderr, where its program cannot run on this
// machine (not installed, or too old): the checks against that program then skip, not fail.
inline constexpr int unavailableStatus = 77;

inline const QString& unavailablePrefix()
{
    static const QString prefix = QStringLiteral("unavailable here: ");
    return prefix;
}

inline bool isUnavailable(const QString& problem)
{
    return problem.startsWith(unavailablePrefix());
}

struct ProgramReading
{
    bool failed = false;
    QHash<QString, QString> values;
};

struct Runner
{
    QString interpreter;
    QString script;
};

inline Runner runnerOf(Reader reader)
{
    const QString folder = QStringLiteral(QUORVEL_SOURCE_DIR "/tests/readers/");
    switch (reader) {
    case Reader::pythonDotenv:
        return {QStringLiteral("/usr/bin/python3"), folder + QStringLiteral("python-dotenv.py")};
    case Reader::nodeDotenv:
        return {QStringLiteral("/usr/bin/node"), folder + QStringLiteral("node-dotenv.js")};
    case Reader::nodeEnvFile:
        return {QStringLiteral("/usr/bin/node"), folder + QStringLiteral("node-env-file.js")};
    case Reader::direnv:
        return {QStringLiteral("/bin/sh"), folder + QStringLiteral("direnv.sh")};
    case Reader::sh:
        return {QStringLiteral("/bin/sh"), folder + QStringLiteral("sh.sh")};
    }
    return {};
}

inline QProcessEnvironment processEnvironment()
{
    QProcessEnvironment process;
    for (auto it = environment().cbegin(); it != environment().cend(); ++it) {
        process.insert(it.key(), it.value());
    }
    return process;
}

inline bool parseLine(const QByteArray& line, ProgramReading& reading)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return false;
    }
    const QJsonObject object = document.object();
    reading.failed = object.value(QStringLiteral("failed")).toBool();
    const QJsonObject values = object.value(QStringLiteral("values")).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        reading.values.insert(it.key(), it.value().toString());
    }
    return true;
}

// One reading per text, or none and the reason in problem.
inline QList<ProgramReading> read(Reader reader, const QStringList& texts, QString& problem)
{
    QTemporaryDir folder;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QFile file(folder.filePath(QString::number(i) + QStringLiteral(".env")));
        if (!file.open(QIODevice::WriteOnly) || file.write(texts[i].toUtf8()) < 0) {
            problem = QStringLiteral("cannot write ") + file.fileName();
            return {};
        }
    }
    const Runner runner = runnerOf(reader);
    if (!QFileInfo(runner.interpreter).isExecutable()) {
        problem = unavailablePrefix() + runner.interpreter + QStringLiteral(" is not installed");
        return {};
    }
    QProcess process;
    process.setProcessEnvironment(processEnvironment());
    process.setWorkingDirectory(folder.path());
    process.start(runner.interpreter,
                  {runner.script, folder.path(), QString::number(texts.size())});
    const bool finished = process.waitForFinished(10 * 60 * 1000);
    if (finished && process.exitStatus() == QProcess::NormalExit &&
        process.exitCode() == unavailableStatus) {
        problem = unavailablePrefix() + QString::fromUtf8(process.readAllStandardError()).trimmed();
        return {};
    }
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        problem = runner.script + QStringLiteral(" did not finish: ") +
                  QString::fromUtf8(process.readAllStandardError()).left(2000);
        return {};
    }
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    QList<ProgramReading> readings;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        ProgramReading reading;
        if (i >= lines.size() || !parseLine(lines[i], reading)) {
            problem = runner.script + QStringLiteral(": no reading for text ") + QString::number(i);
            return {};
        }
        readings.append(reading);
    }
    return readings;
}

inline QString describedValues(const QHash<QString, QString>& values)
{
    QStringList pairs;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        pairs.append(it.key() + u'=' + it.value());
    }
    pairs.sort();
    return QString::fromUtf8(QJsonDocument::fromVariant(pairs).toJson(QJsonDocument::Compact));
}

inline QString describedReading(bool failed, const QHash<QString, QString>& values)
{
    return failed ? QStringLiteral("failed") : describedValues(values);
}

// Empty when the model reads the text as the program does; otherwise both readings.
inline QString mismatch(Reader reader, const QString& text, const ProgramReading& program)
{
    const DotEnv::Reading model = DotEnv::ReaderModels::read(reader, text, environment());
    const QHash<QString, QString> modelValues = model.values();
    if (model.failed == program.failed && (program.failed || modelValues == program.values)) {
        return {};
    }
    return QStringLiteral("model ") + describedReading(model.failed, modelValues) +
           QStringLiteral(", program ") + describedReading(program.failed, program.values);
}

} // namespace RealReaders
