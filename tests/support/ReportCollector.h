// ReportCollector: while it lives, every report the system makes through ReportMessage is kept
// here, so a test can check that a refused file was reported, and why. One per test at a time.
#pragma once

#include "Platform/Shell.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class ReportCollector {
public:
    struct Report {
        int level;
        std::string source;
        int line;
        std::string text;
    };

    ReportCollector()
    {
        Clear();
        SetReportSink(&Collect);
    }
    ~ReportCollector()
    {
        SetReportSink(nullptr);
        Clear();
    }
    ReportCollector(const ReportCollector&) = delete;
    ReportCollector& operator=(const ReportCollector&) = delete;

    std::vector<Report> Reports() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Store();
    }

    // The number of reports whose text holds `fragment`.
    int Count(std::string_view fragment) const
    {
        int count = 0;
        for (const Report& report : Reports())
            if (report.text.find(fragment) != std::string::npos) ++count;
        return count;
    }

    // Every text, one per line, for failure messages.
    std::string Texts() const
    {
        std::string all;
        for (const Report& report : Reports())
            all += report.text + (report.text.ends_with('\n') ? "" : "\n");
        return all;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Store().clear();
    }

private:
    static void Collect(int level, const char* source, int line, const char* text)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Store().push_back({level, source ? source : "", line, text});
    }
    static std::vector<Report>& Store()
    {
        static std::vector<Report> store;
        return store;
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
};
