// report.html: one self-contained page per output folder (no scripts, no fonts, nothing fetched)
// that shows every plot and preview of the run and links every other file it wrote, under the
// command line and the summary.
#ifndef KORVEL_SIM_REPORT_H
#define KORVEL_SIM_REPORT_H

#include <string>
#include <vector>

namespace KorvelSim {

struct ReportLink {
    std::string href;  // relative to the page
    std::string text;
};

struct ReportContent {
    std::string title;
    std::string commandLine;
    std::string summary;               // preformatted text
    std::vector<std::string> files;    // the run's files in the page's folder
    std::vector<ReportLink> subpages;  // reports of the runs below this folder
    std::string banner;                // a warning in red at the top (refused frames); empty: none
    std::string leadHtml;              // an HTML section right under the title (A/B: the configuration diff)
    std::string tableHtml;             // an HTML section under the summary (batch: a table per input)
};

std::string HtmlEscape(const std::string& text);
// The command line as one shell-quoted line.
std::string CommandLineText(const std::vector<std::string>& args);
std::string ReportHtml(const ReportContent& content);
bool WriteTextFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace KorvelSim

#endif
