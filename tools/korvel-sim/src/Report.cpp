/*
 * Builds the HTML page and the quoted command line as strings in memory; only WriteTextFile
 * touches the disk. ReportHtml sorts the file names into four groups by prefix and ending, then
 * appends one section per group that has entries. Text that comes from the caller passes through
 * HtmlEscape on its way into the page, so callers hand over plain text, not markup.
 */
#include "Report.h"

#include <fstream>

#include "KorvelBuildInfo.h"
#include "OutputFolder.h"

namespace KorvelSim {
namespace {

bool StartsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

// The size test comes first because the subtraction would wrap around for a text shorter than the
// ending.
bool EndsWith(const std::string& text, const char* end) {
    const std::string tail = end;
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The name serves as link target, image source and caption, so the image must lie in the same
// folder as the page.
void AddImage(std::string& html, const std::string& name) {
    const std::string escaped = HtmlEscape(name);
    html += "<figure><a href=\"" + escaped + "\"><img src=\"" + escaped + "\" alt=\"" + escaped +
            "\"></a><figcaption>" + escaped + "</figcaption></figure>\n";
}

}  // namespace

// Works in one pass over the input, so the & of an inserted entity is not escaped again: a<b&c
// becomes a&lt;b&amp;c. Single quotes stay as they are, so attribute values built from the result
// must stand in double quotes.
std::string HtmlEscape(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string CommandLineText(const std::vector<std::string>& args) {
    std::string line = "korvel-sim";
    for (const std::string& arg : args) {
        // An empty argument must be quoted as '' or it would vanish from the line when pasted into
        // a shell.
        const bool plain = !arg.empty() && arg.find_first_not_of(
                                               "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                               "0123456789-_=./:,+") == std::string::npos;
        if (plain) {
            line += " " + arg;
            continue;
        }
        line += " '";
        for (char c : arg) {
            // A single quote cannot be escaped inside single quotes, so the quoting is closed, an
            // escaped quote added and the quoting reopened: it's becomes 'it'\''s'.
            line += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        line += "'";
    }
    return line;
}

std::string ReportHtml(const ReportContent& content) {
    std::vector<std::string> plots;
    std::vector<std::string> previews;
    std::vector<std::string> frames;
    std::vector<std::string> others;
    for (const std::string& name : content.files) {
        // The page does not link to itself, even when an earlier report is in the list.
        if (name == kReportName) {
            continue;
        }
        // The prefixes are tested before the ending: a preview or tone-mapped frame that ends in
        // .png would otherwise be listed as a plot. Within a group the order of content.files is
        // kept.
        if (StartsWith(name, kToneFramePrefix)) {
            frames.push_back(name);
        } else if (StartsWith(name, kPreviewPrefix) || StartsWith(name, kAbPreviewPrefix)) {
            previews.push_back(name);
        } else if (EndsWith(name, ".png")) {
            plots.push_back(name);
        } else {
            others.push_back(name);
        }
    }
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" +
        HtmlEscape(content.title) +
        "</title>\n<style>body{font-family:sans-serif;margin:1.5em;color:#222;max-width:1700px}"
        "pre{background:#f4f4f4;padding:.8em;overflow-x:auto;font-size:13px}"
        "img{max-width:100%;border:1px solid #ccc}figure{margin:0 0 1.5em 0}"
        "figcaption{font-size:12px;color:#666}li{margin:.2em 0}.frames a{margin-right:.6em;font-size:12px}"
        "</style></head><body>\n<h1>" +
        HtmlEscape(content.title) + "</h1>\n<p>korvel-sim " + HtmlEscape(KORVEL_VERSION_TEXT) + " (commit " +
        HtmlEscape(KORVEL_COMMIT_TEXT) + ")</p>\n<h2>Command line</h2>\n<pre>" +
        HtmlEscape(content.commandLine) + "</pre>\n<h2>Summary</h2>\n<pre>" + HtmlEscape(content.summary) +
        "</pre>\n";
    if (!content.subpages.empty()) {
        html += "<h2>Runs</h2>\n<ul>\n";
        for (const ReportLink& link : content.subpages) {
            html += "<li><a href=\"" + HtmlEscape(link.href) + "\">" + HtmlEscape(link.text) + "</a></li>\n";
        }
        html += "</ul>\n";
    }
    if (!others.empty()) {
        html += "<h2>Files</h2>\n<ul>\n";
        for (const std::string& name : others) {
            html += "<li><a href=\"" + HtmlEscape(name) + "\">" + HtmlEscape(name) + "</a></li>\n";
        }
        html += "</ul>\n";
    }
    if (!plots.empty()) {
        html += "<h2>Plots</h2>\n";
        for (const std::string& name : plots) {
            AddImage(html, name);
        }
    }
    if (!previews.empty()) {
        html += "<h2>Previews</h2>\n";
        for (const std::string& name : previews) {
            AddImage(html, name);
        }
    }
    if (!frames.empty()) {
        // Tone-mapped frames are linked, not embedded, as there can be one per frame of the run.
        html += "<h2>Tone-mapped frames</h2>\n<p class=\"frames\">";
        for (const std::string& name : frames) {
            html += "<a href=\"" + HtmlEscape(name) + "\">" + HtmlEscape(name) + "</a> ";
        }
        html += "</p>\n";
    }
    html += "</body></html>\n";
    return html;
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Buffered text may reach the disk only here, so the stream is tested after closing. That one
    // test also covers a failed open and a failed write.
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace KorvelSim
