#pragma once

// The files the Notes HTML converter leaves in the work folder for one document:
// its page, its log, its image list and the images that list names.

#include <QString>

// Deletes them from workFolder (ending in "/"), the images first. Nothing else is
// touched: only names the converter gave out stand in its list.
void DeleteConverterFiles(const QString &workFolder);
