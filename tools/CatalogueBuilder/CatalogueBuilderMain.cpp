// mw_catalogue_builder FOLDER [TABLE]: writes FOLDER/data/configuration/weapons.dat and
// characters.dat from a text table (see CatalogueWriter.h), or from our sample table.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "CatalogueBuilder/CatalogueWriter.h"

int main(int argc, char** argv)
{
    // Wrong usage exits with 2; failures to read, parse or write exit with 1.
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: mw_catalogue_builder FOLDER [TABLE]\n");
        return 2;
    }
    // Stands unless a table is named. A named table that cannot be opened is an error, not a
    // reason to fall back on the sample.
    std::string table = CatalogueWriter::SampleCatalogueTable();
    if (argc == 3) {
        std::ifstream in(argv[2]);
        if (!in) {
            std::fprintf(stderr, "mw_catalogue_builder: cannot read %s\n", argv[2]);
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        table = text.str();
    }
    CatalogueWriter::Catalogue catalogue;
    std::string error;
    // The whole table must parse before anything is written, so a bad line leaves existing
    // catalogue files as they were.
    if (!CatalogueWriter::ParseCatalogueTable(table, catalogue, error)) {
        std::fprintf(stderr, "mw_catalogue_builder: %s\n", error.c_str());
        return 1;
    }
    if (!CatalogueWriter::WriteCatalogueFiles(argv[1], catalogue)) {
        std::fprintf(stderr, "mw_catalogue_builder: cannot write the catalogues under %s\n",
                     argv[1]);
        return 1;
    }
    return 0;
}
