/*
 * Reads comma-separated numbers, one row for each line; a file that cannot be opened gives no
 * rows.
 */
#pragma once
// The rows of numbers a table script wrote as CSV.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::vector<double>> ReadCsvNumbers(const std::string& Path)
{
    std::vector<std::vector<double>> Rows;
    std::ifstream In(Path);
    for (std::string Line; std::getline(In, Line);) {
        std::vector<double> Row;
        std::istringstream Fields(Line);
        // An empty or non-numeric field makes std::stod throw.
        for (std::string Field; std::getline(Fields, Field, ',');)
            Row.push_back(std::stod(Field));
        Rows.push_back(std::move(Row));
    }
    return Rows;
}
