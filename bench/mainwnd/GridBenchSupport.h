// The main dialog on the offscreen platform for the benchmarks, with a
// file of its own opened through the view state.
#pragma once

#include <cstdint>
#include <string>

#include "ResidentMemory.h"
#include "mainwnd/CByteGridDlg.h"

void StartLayerForBench();

class BenchFile {
public:
    // A file of the given length: the first `dataBytes` hold a pattern,
    // the rest is a hole.
    BenchFile(std::uint64_t length, std::uint64_t dataBytes);
    ~BenchFile();
    const std::string& Path() const { return m_path; }

private:
    std::string m_dir;
    std::string m_path;
};

bool OpenInDialog(CByteGridDlg& dlg, const std::string& path);
