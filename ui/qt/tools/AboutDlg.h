#pragma once

#include <QDialog>

#include <vector>

class QLabel;

// "About Orvane": the version line, the legal notice, the maker's web page and mail address as
// links, and the program icon. No buttons: Enter, Esc or the close box end it.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent);

    QLabel* GetVersionLine() const { return versionLine; }
    QLabel* GetLegalNotice() const { return legalNotice; }
    QLabel* GetLicence() const { return licence; }
    // Link i, or nullptr beyond the last.
    QLabel* GetLink(size_t i) const { return i < links.size() ? links[i] : nullptr; }
    QLabel* GetIcon() const { return icon; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Opens the link's target in the desktop's program for it; true when that worked.
    virtual bool OpenLink(const QString& target);

private:
    QLabel* AddLink(const QString& target);

    QLabel* versionLine;
    QLabel* legalNotice;
    QLabel* licence;
    QLabel* icon;
    std::vector<QLabel*> links;
};

void RunAbout(QWidget* parent);
