// TZMDBTree, TZMDBQbe and TZInfoAyuda come here.
