// zelk_bench_table: prints the rows the benchmark programs wrote (tab-separated, one file per
// program or all on standard input) as one aligned table, a group's name on its first row only.

#include <stdio.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Fields = std::vector<std::string>;

const Fields kHeader = {"group", "case", "library", "baseline", "lib/base", "goal", "verdict"};

Fields split(const std::string& line) {
    Fields fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '\t')) fields.push_back(field);
    fields.resize(kHeader.size());
    return fields;
}

void readRows(std::istream& in, std::vector<Fields>* rows) {
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) rows->push_back(split(line));
    }
}

void printRow(const Fields& fields, const std::vector<size_t>& widths) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string cell = fields[i];
        if (i + 1 < fields.size()) cell.resize(widths[i], ' ');
        line += cell + (i + 1 < fields.size() ? "  " : "");
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    puts(line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Fields> rows;
    if (argc < 2) {
        readRows(std::cin, &rows);
    }
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i]);
        if (!in) {
            fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
            return 1;
        }
        readRows(in, &rows);
    }

    // Repeated group names are left blank so that each group reads as a block.
    std::string group;
    for (Fields& row : rows) {
        if (row[0] == group) {
            row[0].clear();
        } else {
            group = row[0];
        }
    }
    std::vector<size_t> widths(kHeader.size());
    for (size_t i = 0; i < kHeader.size(); ++i) widths[i] = kHeader[i].size();
    for (const Fields& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }
    printRow(kHeader, widths);
    Fields rule;
    for (size_t width : widths) rule.push_back(std::string(width, '-'));
    printRow(rule, widths);
    for (const Fields& row : rows) printRow(row, widths);
    return rows.empty() ? 1 : 0;
}
