#pragma once

#include <QProcess>
#include <QString>

// The folder refuses every change, even to root, as long as this lives: a list that cannot be
// written whoever runs the test.
class ImmutableFolder
{
public:
    explicit ImmutableFolder(QString folder) : m_folder(std::move(folder))
    {
        m_set = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_folder}) == 0;
    }
    ~ImmutableFolder()
    {
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_folder});
    }
    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;
    bool isSet() const { return m_set; }

private:
    QString m_folder;
    bool m_set = false;
};
