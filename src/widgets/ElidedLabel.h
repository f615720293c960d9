#pragma once

#include <QLabel>

// A label that shows a name on one line, shortened with "…" to the width its layout gives it.
// Layouts may make it as narrow as they need; the full name is in the tooltip when it is
// shortened, and screen readers get it as typed.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(const QString& name = {}, QWidget* parent = nullptr);

    void setName(const QString& name);
    const QString& name() const { return m_name; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();

    QString m_name;
};
