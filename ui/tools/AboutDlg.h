#pragma once

#include <QDialog>

class QLabel;

// "About Orvane": the version line, the legal notice, the maker's web page and mail address as
// links, and the program icon. No buttons: Enter, Esc or the close box end it.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent);

    QLabel* GetVersionLine() const { return versionLine; }
    QLabel* GetLegalNotice() const { return legalNotice; }
    QLabel* GetLink(int i) const { return links[i]; }
    QLabel* GetIcon() const { return icon; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Opens the link's target in the desktop's program for it; true when that worked.
    virtual bool OpenLink(const QString& target);

private:
    QLabel* AddLink(const QString& target);

    QLabel* versionLine;
    QLabel* legalNotice;
    QLabel* icon;
    QLabel* links[2] = {};
};

void RunAbout(QWidget* parent);
