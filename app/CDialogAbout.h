// The About dialog: one static text, filled through dialog data exchange.
#pragma once

#include "platform/public/CDialog.h"

class CDialogAbout : public CDialog {
public:
    explicit CDialogAbout(CWnd* parent = nullptr);
    ~CDialogAbout() override;

    CString m_aboutText;

protected:
    void DoDataExchange(CDataExchange* dx) override;

    DECLARE_MESSAGE_MAP()
    DECLARE_DYNAMIC(CDialogAbout)
};
