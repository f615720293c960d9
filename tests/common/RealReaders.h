#pragma once

#include "ReaderModels.h"
#include "TestPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QLockFile>
#include <QProcess>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <optional>

// The real programs behind the reader models, each run by a small script in tests/readers/ over
// a batch of files in a fixed environment. A script prints one JSON line per file:
// {"failed": bool, "values": {name: value}} with the variables that file set.
//
// Where QUORVEL_READER_ANSWERS names a folder, each batch's answers are kept there, under a key
// of everything they depend on, and a later batch with the same key reads them back instead of
// starting the programs again: scripts/test.sh runs every test twice, and the sanitized pass
// would otherwise spend minutes on tens of thousands of processes whose answers it already has.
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
    const QString folder = TestPaths::inSource("tests/readers/");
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

// The runner's output for the texts, one JSON line each, or nothing and the reason in problem.
inline QByteArray runProgram(Reader reader, const QStringList& texts, QString& problem)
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
    // direnv and the shell take a process per text: 20,000 of them can take over ten minutes on
    // a loaded machine.
    const bool finished = process.waitForFinished(20 * 60 * 1000);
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
    return process.readAllStandardOutput();
}

// The readings of the first count lines of output, or false where one is missing or unreadable.
inline bool parseReadings(const QByteArray& output, qsizetype count,
                          QList<ProgramReading>& readings, qsizetype& bad)
{
    const QList<QByteArray> lines = output.split('\n');
    readings.clear();
    for (qsizetype i = 0; i < count; ++i) {
        ProgramReading reading;
        if (i >= lines.size() || !parseLine(lines[i], reading)) {
            bad = i;
            return false;
        }
        readings.append(reading);
    }
    return true;
}

// What a program answers can change with a new release, so its version is part of the key of a
// record. The programs report it themselves, or their package does; asked once per process.
// Empty where it cannot be told: nothing is recorded then.
inline QByteArray askedVersion(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(processEnvironment());
    process.start(program, arguments);
    if (!process.waitForFinished(60 * 1000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return {};
    }
    return process.readAllStandardOutput().trimmed();
}

inline QByteArray nodeDotenvPackageVersion()
{
    QFile file(TestPaths::inSource("tests/readers/node_modules/dotenv/package.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll())
        .object()
        .value(QStringLiteral("version"))
        .toString()
        .toUtf8();
}

inline QByteArray programVersion(Reader reader)
{
    static QHash<Reader, QByteArray> known;
    if (const auto it = known.constFind(reader); it != known.cend()) {
        return it.value();
    }
    QByteArrayList parts;
    switch (reader) {
    case Reader::pythonDotenv:
        // The module the runner imports, wherever it was installed from.
        parts = {askedVersion(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral("import sys, dotenv, importlib.metadata as m; "
                                                  "print(sys.version, m.version('python-dotenv'), "
                                                  "dotenv.__file__)")})};
        break;
    case Reader::nodeDotenv:
        parts = {askedVersion(QStringLiteral("/usr/bin/node"), {QStringLiteral("--version")}),
                 nodeDotenvPackageVersion()};
        break;
    case Reader::nodeEnvFile:
        parts = {askedVersion(QStringLiteral("/usr/bin/node"), {QStringLiteral("--version")})};
        break;
    case Reader::direnv:
        parts = {askedVersion(QStringLiteral("/usr/bin/direnv"), {QStringLiteral("version")})};
        break;
    case Reader::sh:
        // dash cannot tell its own version; awk turns its listings into the answers.
        parts = {askedVersion(QStringLiteral("/usr/bin/dpkg-query"),
                              {QStringLiteral("-W"), QStringLiteral("-f=${Version}"),
                               QStringLiteral("dash")}),
                 askedVersion(QStringLiteral("/usr/bin/awk"),
                              {QStringLiteral("-W"), QStringLiteral("version")})};
        break;
    }
    const bool told =
        !parts.isEmpty() && std::none_of(parts.cbegin(), parts.cend(),
                                         [](const QByteArray& part) { return part.isEmpty(); });
    const QByteArray version = told ? parts.join('\n') : QByteArray();
    known.insert(reader, version);
    return version;
}

inline QByteArray scriptContent(Reader reader)
{
    static QHash<Reader, QByteArray> known;
    if (const auto it = known.constFind(reader); it != known.cend()) {
        return it.value();
    }
    QFile file(runnerOf(reader).script);
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    known.insert(reader, content);
    return content;
}

// A SHA-256 over the program, its version, the runner, the environment and the texts, in hex;
// empty where the version or the runner cannot be told. Every part goes in with its length, so
// that no two different inputs run together into the same bytes.
inline QByteArray recordKey(Reader reader, const QStringList& texts)
{
    const QByteArray version = programVersion(reader);
    const QByteArray script = scriptContent(reader);
    if (version.isEmpty() || script.isEmpty()) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&hash](const QByteArray& part) {
        const quint64 size = qToBigEndian(quint64(part.size()));
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
        hash.addData(part);
    };
    add(QByteArrayLiteral("reader answers 1"));
    add(DotEnv::ReaderModels::name(reader).toUtf8());
    add(version);
    add(runnerOf(reader).interpreter.toUtf8());
    add(script);
    QStringList names = environment().keys();
    names.sort();
    for (const QString& name : names) {
        add(name.toUtf8());
        add(environment().value(name).toUtf8());
    }
    add(QByteArray::number(texts.size()));
    for (const QString& text : texts) {
        add(text.toUtf8());
    }
    return hash.result().toHex();
}

inline QString recordPath(const QString& folder, const QByteArray& key)
{
    return QDir(folder).filePath(QString::fromLatin1(key) + QStringLiteral(".answers"));
}

// A record is its key, the number of answers, the SHA-256 of the answers, then the answers, one
// line each. Written to a temporary file that is renamed over the record, so that a test reading
// it at the same time finds the old record whole, the new one whole, or none.
inline bool writeRecord(const QString& folder, const QByteArray& key, qsizetype count,
                        const QByteArray& answers)
{
    if (!QDir().mkpath(folder)) {
        return false;
    }
    QSaveFile file(recordPath(folder, key));
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray digest = QCryptographicHash::hash(answers, QCryptographicHash::Sha256).toHex();
    file.write(key + '\n' + QByteArray::number(count) + '\n' + digest + '\n' + answers);
    return file.commit();
}

// The answers of a whole record for the key, or false where there is none, or it is damaged, cut
// short or another key's: the programs run again then.
inline bool readRecord(const QString& folder, const QByteArray& key, qsizetype count,
                       QList<ProgramReading>& readings)
{
    QFile file(recordPath(folder, key));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray content = file.readAll();
    QByteArrayList header;
    qsizetype from = 0;
    while (header.size() < 3) {
        const qsizetype end = content.indexOf('\n', from);
        if (end < 0) {
            return false;
        }
        header.append(content.mid(from, end - from));
        from = end + 1;
    }
    const QByteArray answers = content.mid(from);
    if (header[0] != key || header[1] != QByteArray::number(count) ||
        header[2] != QCryptographicHash::hash(answers, QCryptographicHash::Sha256).toHex() ||
        answers.count('\n') != count) {
        return false;
    }
    qsizetype bad = 0;
    return parseReadings(answers, count, readings, bad);
}

// The runner's first count lines, each ended by a line break: what a record keeps.
inline QByteArray answerLines(const QByteArray& output, qsizetype count)
{
    QByteArray lines;
    qsizetype from = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype end = output.indexOf('\n', from);
        lines += (end < 0 ? output.mid(from) : output.mid(from, end - from)) + '\n';
        from = end < 0 ? output.size() : end + 1;
    }
    return lines;
}

inline QString answersFolder()
{
    return qEnvironmentVariable("QUORVEL_READER_ANSWERS");
}

// One reading per text, or none and the reason in problem. Without an answers folder the
// program always runs; with one, a whole record of the same batch stands in for it, and a
// batch that ran is recorded. A program that is unavailable here leaves no record.
inline QList<ProgramReading> read(Reader reader, const QStringList& texts, QString& problem,
                                  const QString& answers = answersFolder())
{
    const QByteArray key = answers.isEmpty() ? QByteArray() : recordKey(reader, texts);
    QList<ProgramReading> readings;
    if (!key.isEmpty() && readRecord(answers, key, texts.size(), readings)) {
        return readings;
    }
    // Both passes of a run may ask for the same batch at once: the second waits for the first's
    // record rather than starting the same thousands of processes beside it. A lock whose owner
    // died is taken over.
    std::optional<QLockFile> turn;
    if (!key.isEmpty() && QDir().mkpath(answers)) {
        turn.emplace(recordPath(answers, key) + QStringLiteral(".lock"));
        turn->setStaleLockTime(0);
        if (turn->lock() && readRecord(answers, key, texts.size(), readings)) {
            return readings;
        }
    }
    const QByteArray output = runProgram(reader, texts, problem);
    if (!problem.isEmpty()) {
        return {};
    }
    qsizetype bad = 0;
    if (!parseReadings(output, texts.size(), readings, bad)) {
        problem = runnerOf(reader).script + QStringLiteral(": no reading for text ") +
                  QString::number(bad);
        return {};
    }
    if (!key.isEmpty() &&
        !writeRecord(answers, key, texts.size(), answerLines(output, texts.size()))) {
        qWarning("cannot record the answers of %s in %s",
                 qPrintable(DotEnv::ReaderModels::name(reader)), qPrintable(answers));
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
    // A key set to what a command printed is set, but to what no model can know: that it is set
    // is what is compared.
    QHash<QString, QString> programValues = program.values;
    const QSet<QString> printed = model.printedKeys();
    const bool printedSet = std::all_of(printed.begin(), printed.end(), [&](const QString& key) {
        return programValues.remove(key) == 1;
    });
    if (model.failed == program.failed &&
        (program.failed || (printedSet && modelValues == programValues))) {
        return {};
    }
    return QStringLiteral("model ") + describedReading(model.failed, modelValues) +
           QStringLiteral(", program ") + describedReading(program.failed, program.values);
}

} // namespace RealReaders
