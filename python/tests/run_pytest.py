"""Runs the Python module's tests with the interpreter the module is built
for; exit status 77 (reported skipped) when that interpreter has no pytest."""
import sys

try:
    import pytest
except ImportError:
    print("pytest is not installed for " + sys.executable + ": the module's tests are skipped")
    sys.exit(77)

# No cache folder: the tests write only into their own scratch folders.
sys.exit(pytest.main(["-q", "-p", "no:cacheprovider", sys.argv[1]]))
