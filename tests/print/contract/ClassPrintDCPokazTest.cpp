#include "DogCenaTestSupport.h"
