// common/sha256.h -- SHA-256 (FIPS 180-4) of a text, for the publish's list
// of the files on the host.
#pragma once

#include "common/text.h"

// The digest as 64 lower-case hexadecimal digits.
Text Sha256Hex(TextView bytes);
