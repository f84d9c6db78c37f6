#include "MemoryDefaultsDomain.h"
