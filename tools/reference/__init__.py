"""The reference values of the native accuracy tests, one module per family of functions.

tools/make_reference.py is the driver: it lists the rows, computes them (each family's
ROWS names the function of each of its row kinds) and writes the table.
"""
