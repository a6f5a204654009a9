#pragma once

// The JSON value model with its stream reader and formatted writer.
#include "json_spirit_reader.h"
#include "json_spirit_value.h"
#include "json_spirit_writer.h"
